// One picture of the demo intro at 750 × 1334, as a share of a 16.7 ms frame: the worker's part
// (decoding, conversion to RGBA) and the main thread's part (uploading into the texture, drawing
// it), beside the other path (uploading the three planes and converting in a shader).

#include "stage/media/VideoDecoder.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"
#include "stage/testing/GLHarness.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace stage;

namespace {

const std::string kIntro = std::string(ORV_BOOK_DIR) + "/Video/Intro 750x1334.mp4";
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kWidth = 750;
constexpr int kHeight = 1334;

void reportShare(benchmark::State& state, double seconds) {
    // Called after the timed loop with the summed seconds, so the iteration count is not zero. For
    // example, 0.25 s over 100 iterations is 2.5 ms each, or 15 % of a 60 Hz frame.
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = each * 1e3;
    state.counters["share_of_16.7ms_%"] = each / kFrameSeconds * 100.0;
}

// Gives null when the file can't be opened, and the error text is dropped, so callers have to test
// the pointer. Sound is switched on only where its decoding is part of the measurement.
std::unique_ptr<VideoDecoder> openIntro(bool sound) {
    std::string error;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(kIntro, error);
    if (decoder && sound) decoder->enableAudio(48000);
    return decoder;
}

// The next picture, starting over at the end.
bool nextPicture(std::unique_ptr<VideoDecoder>& decoder, VideoDecoder::Picture& picture) {
    // Decoded sound is handed to this callback, and the benchmarks have no use for the samples.
    const auto ignore = [](const float*, int, double) {};
    if (decoder->next(picture, ignore) == VideoDecoder::Status::Picture) return true;
    // Any status other than Picture, the end of the file included, leads to one seek to the start
    // and one more try. A second miss returns false, so a broken file can't loop forever.
    decoder->seek(0);
    return decoder->next(picture, ignore) == VideoDecoder::Status::Picture;
}

// Worker: demuxing and decoding one picture (H.264) with its share of the sound.
void BM_WorkerDecode(benchmark::State& state) {
    std::unique_ptr<VideoDecoder> decoder = openIntro(true);
    if (!decoder) return state.SkipWithError("no intro");
    double total = 0;
    for (auto _ : state) {
        // Declared outside the timed span, so neither making the picture nor freeing it at the end
        // of the iteration is counted.
        VideoDecoder::Picture picture;
        const auto t0 = std::chrono::steady_clock::now();
        if (!nextPicture(decoder, picture)) return state.SkipWithError("decoding failed");
        // An iteration that reaches the end of the intro also counts its seek and the second try.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    reportShare(state, total);
}
BENCHMARK(BM_WorkerDecode)->Unit(benchmark::kMillisecond);

// Worker: YUV 4:2:0 to RGBA with libswscale.
void BM_WorkerConvertRGBA(benchmark::State& state) {
    std::unique_ptr<VideoDecoder> decoder = openIntro(false);
    VideoDecoder::Picture picture;
    if (!decoder || !nextPicture(decoder, picture)) return state.SkipWithError("no intro");
    // convert gets only a pointer and no size, so the picture must really be kWidth by kHeight.
    // That makes 750 * 1334 * 4 = 4,002,000 bytes.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The same decoded picture is converted every time, which keeps decoding out of the
        // figure.
        decoder->convert(picture, rgba.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(rgba.data());
    }
    reportShare(state, total);
}
BENCHMARK(BM_WorkerConvertRGBA)->Unit(benchmark::kMillisecond);

// The main thread's drawing set-up: a frame of the intro's size with the picture's texture.
struct Screen {
    std::unique_ptr<stage::testing::GLHarness> harness;
    std::vector<std::uint8_t> rgba;
    // The Y, U and V planes without row padding, ready to be uploaded as they are. They stay empty
    // when no picture was decoded, which is what ok() tests.
    std::vector<std::uint8_t> planes[3];

    Screen() {
        stage::testing::HarnessOptions options;
        options.frameSize = Size(kWidth, kHeight);
        // Made before the decoding, so that ok() can ask the harness about GL even when the
        // constructor returns early.
        harness = std::make_unique<stage::testing::GLHarness>(options);
        std::unique_ptr<VideoDecoder> decoder = openIntro(false);
        VideoDecoder::Picture picture;
        rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        if (!decoder || !nextPicture(decoder, picture)) return;
        decoder->convert(picture, rgba.data());
        const AVFrame* f = picture.frame.get();
        for (int p = 0; p < 3; ++p) {
            // Plane 0 has the full size and planes 1 and 2 have half of it each way: 750 x 1334
            // against 375 x 667.
            const int w = p ? kWidth / 2 : kWidth, h = p ? kHeight / 2 : kHeight;
            planes[p].resize(static_cast<size_t>(w) * h);
            // FFmpeg may pad its rows, so linesize can be larger than the width. Copying row by
            // row drops the padding, which the tightly packed textures have no room for.
            for (int y = 0; y < h; ++y)
                std::copy_n(f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p], w,
                            planes[p].data() + y * w);
        }
    }
    // Users of Screen check this before they touch its buffers or create textures.
    bool ok() const { return harness->hasGL() && !planes[0].empty(); }
};

// Main thread: one RGBA picture into the texture (what the player does every new picture).
void BM_MainUploadRGBA(benchmark::State& state) {
    Screen screen;
    if (!screen.ok()) return state.SkipWithError("no GL or no intro");
    // Created with new, so this function holds a reference of its own and gives it back with
    // release below, while the screen and its GL harness still exist.
    auto* texture = new Texture2D();
    texture->initWithData(screen.rgba.data(), screen.rgba.size(), Texture2D::PixelFormat::RGBA8888, kWidth,
                          kHeight);
    // Whatever GL set-up fetching the name causes is done here, before the clock starts.
    texture->getName();
    double total = 0;
    for (auto _ : state) {
        screen.rgba[0] ^= 1; // a new picture every time
        const auto t0 = std::chrono::steady_clock::now();
        texture->updateWithData(screen.rgba.data(), screen.rgba.size());
        // GL calls may return before their work is done. Waiting here puts the upload itself into
        // the time, and not only the handing over.
        glFinish();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    texture->release();
    reportShare(state, total);
}
BENCHMARK(BM_MainUploadRGBA)->Unit(benchmark::kMillisecond);

// The other path's upload: the Y, U and V planes as three one-byte textures.
void BM_MainUploadPlanes(benchmark::State& state) {
    Screen screen;
    if (!screen.ok()) return state.SkipWithError("no GL or no intro");
    Texture2D* textures[3];
    for (int p = 0; p < 3; ++p) {
        textures[p] = new Texture2D();
        const int w = p ? kWidth / 2 : kWidth, h = p ? kHeight / 2 : kHeight;
        // One byte per pixel in the alpha channel, which is why the YUV shader reads each plane
        // through .a.
        textures[p]->initWithData(screen.planes[p].data(), screen.planes[p].size(),
                                  Texture2D::PixelFormat::A8, w, h);
        textures[p]->getName();
    }
    double total = 0;
    for (auto _ : state) {
        // One changed bit marks the luma as new, yet all three planes are uploaded whole:
        // 1,000,500 + 2 * 250,125 = 1,500,750 bytes, against 4,002,000 for RGBA.
        screen.planes[0][0] ^= 1;
        const auto t0 = std::chrono::steady_clock::now();
        for (int p = 0; p < 3; ++p)
            textures[p]->updateWithData(screen.planes[p].data(), screen.planes[p].size());
        glFinish();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    for (Texture2D* t : textures)
        t->release();
    reportShare(state, total);
}
BENCHMARK(BM_MainUploadPlanes)->Unit(benchmark::kMillisecond);

// Drawing the full-screen picture: the stock textured quad (RGBA) against a YUV-to-RGB shader
// over the three planes. Both draw on the GL driver (llvmpipe here: the CPU).
constexpr const char* kYuvFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_chromaU;
uniform sampler2D u_chromaV;
void main() {
    float y = 1.1644 * (texture2D(u_texture, v_texCoord).a - 0.0627);
    float u = texture2D(u_chromaU, v_texCoord).a - 0.5;
    float v = texture2D(u_chromaV, v_texCoord).a - 0.5;
    gl_FragColor = v_fragmentColor * vec4(y + 1.596 * v, y - 0.391 * u - 0.813 * v, y + 2.018 * u, 1.0);
}
)";

// Both sets of textures are built whichever path is asked for, so the two benchmarks share their
// set-up and differ in the sprite's texture and program.
void drawFrame(benchmark::State& state, bool yuv) {
    Screen screen;
    if (!screen.ok()) return state.SkipWithError("no GL or no intro");
    Texture2D* textures[3] = {};
    for (int p = 0; p < 3; ++p) {
        textures[p] = new Texture2D();
        const int w = p ? kWidth / 2 : kWidth, h = p ? kHeight / 2 : kHeight;
        textures[p]->initWithData(screen.planes[p].data(), screen.planes[p].size(),
                                  Texture2D::PixelFormat::A8, w, h);
    }
    auto* rgba = new Texture2D();
    rgba->initWithData(screen.rgba.data(), screen.rgba.size(), Texture2D::PixelFormat::RGBA8888, kWidth,
                       kHeight);
    Scene* scene = Scene::create();
    // In the YUV case the sprite carries the luma plane, which the shader reads as u_texture. That
    // plane has the full picture size, so the quad covers the screen in both cases.
    Sprite* sprite = Sprite::createWithTexture(yuv ? textures[0] : rgba);
    sprite->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    if (yuv) {
        Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, kYuvFragment);
        if (!program) return state.SkipWithError("the YUV shader does not build");
        ProgramState* programState = ProgramState::create(program);
        // The sprite brings only one texture, so the two chroma planes have to reach the shader as
        // uniforms of its program state.
        programState->setUniformTexture("u_chromaU", textures[1]);
        programState->setUniformTexture("u_chromaV", textures[2]);
        sprite->setProgramState(programState);
    }
    scene->addChild(sprite);
    screen.harness->runScene(scene);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // One whole harness frame is timed, so the stepping around the draw is counted in both
        // variants alike.
        screen.harness->step(1);
        glFinish();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Gives back the references taken by new, while the harness inside screen is still alive.
    for (Texture2D* t : textures)
        t->release();
    rgba->release();
    reportShare(state, total);
}

void BM_DrawFrameRGBA(benchmark::State& state) {
    drawFrame(state, false);
}
BENCHMARK(BM_DrawFrameRGBA)->Unit(benchmark::kMillisecond);

void BM_DrawFrameYUVShader(benchmark::State& state) {
    drawFrame(state, true);
}
BENCHMARK(BM_DrawFrameYUVShader)->Unit(benchmark::kMillisecond);

} // namespace
