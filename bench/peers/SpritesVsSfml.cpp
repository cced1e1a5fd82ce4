// Moving sprites, ours against SFML 2.5 in one run: 500, 2000 and 10000 sprites of 64x64 on one
// or four interleaved textures, at 1536x2048.
//   CPU per sprite: moving the sprites, visiting them and building the commands, against moving
//   SFML sprites and building one sf::VertexArray per texture.
//   Whole frame: ours drawn and finished on the driver, against one sf::Sprite draw each into an
//   sf::RenderTexture (under an X server of the benchmark's own).
// Usage: peer_sprites [repetitions [ours]] ("ours": without the peer, for profiling)

#include "PeerSupport.h"

#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture2D.h"
#include "stage/testing/GLHarness.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>

using namespace stage;

namespace {

// Runs the SFML program first, then measures our renderer on the same grid of cases and prints
// both side by side. The peer's figures arrive as a map keyed by measure, sprite count and texture
// count; our loop builds the same keys to pair its results. Each case goes through a
// command-building loop without drawing and then two passes of whole frames that differ in the
// texture-merging setting. The rows are kept until the end so that each table covers one measure
// over all cases. The size is passed to the peer, so both sides draw to the same area.
constexpr int WIDTH = 1536, HEIGHT = 2048;

// The pixels hold colour already multiplied by alpha: 120 x 200 / 255 gives 94 and 200 x 200 / 255
// gives 156. That is the peer's colour (60t, 120, 200) at alpha 200.
Texture2D* solidTexture(int t) {
    std::vector<uint8_t> px(64 * 64 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(60 * t * 200 / 255);
        px[i + 1] = static_cast<uint8_t>(120 * 200 / 255);
        px[i + 2] = static_cast<uint8_t>(200 * 200 / 255);
        px[i + 3] = 200;
    }
    auto* image = new Image();
    image->initWithRawData(px.data(), 64, 64, true);
    auto* texture = new Texture2D();
    texture->initWithImage(image);
    image->release();
    // The caller gets no reference of its own, so the texture has to be given to sprites before
    // the autorelease pool is drained.
    texture->autorelease();
    return texture;
}

struct Ours {
    Scene* scene = nullptr;
    // Plain pointers to the scene's children, in the same order as base; they are not to be used
    // once the children are removed.
    std::vector<Sprite*> sprites;
    std::vector<Vec2> base;
};

// Rotation, position and texture order follow the same formulas as in the SFML program, so a
// change to one needs the same change in the other.
Ours makeOurs(stage::testing::GLHarness& harness, int count, int textureCount) {
    Ours o;
    o.scene = Scene::create();
    std::vector<Texture2D*> textures;
    for (int t = 0; t < textureCount; ++t)
        textures.push_back(solidTexture(t));
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(textures[static_cast<size_t>(i % textureCount)]);
        s->setRotation(static_cast<float>(i * 7 % 360));
        o.base.emplace_back(static_cast<float>((i * 37) % WIDTH), static_cast<float>((i * 91) % HEIGHT));
        o.scene->addChild(s);
        o.sprites.push_back(s);
    }
    harness.runScene(o.scene);
    return o;
}

// The same steps as the peer's move: up to 15 across and 7 down from the base, never added to the
// previous position.
void move(Ours& o, int frame) {
    for (std::size_t i = 0; i < o.sprites.size(); ++i)
        o.sprites[i]->setPosition(o.base[i].x + static_cast<float>((frame + i) % 16),
                                  o.base[i].y + static_cast<float>(frame % 8));
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    std::map<std::string, peers::Figure> peer;
    // The word counts only as the second argument, so a number of repetitions has to come before
    // it, as in "peer_sprites 5 ours".
    if (!(argc > 2 && std::string(argv[2]) == "ours")) {
        // The server lives only in this block, so it is stopped before our own measurements begin.
        // Its screen is slightly larger than the drawing area.
        peers::Xvfb server("1600x2100x24");
        if (server.display().empty())
            std::fprintf(stderr, "peer_sprites: Xvfb did not start; no SFML figures\n");
        else
            peer = peers::runPeer("DISPLAY=" + server.display() + " " + SFML_PEER + " " + std::to_string(WIDTH) +
                                  " " + std::to_string(HEIGHT) + " " + std::to_string(repetitions));
    }
    stage::testing::HarnessOptions options;
    options.frameSize = Size(WIDTH, HEIGHT);
    stage::testing::GLHarness harness(options);
    // Without GL there are no whole frames to time, so the run ends here with an error code.
    if (!harness.hasGL()) {
        std::fprintf(stderr, "peer_sprites: no GL\n");
        return 1;
    }
    Renderer* renderer = harness.renderer();
    struct Row {
        std::string name;
        peers::Figure ours, peer;
    };
    std::vector<Row> cpu, frames, merged;
    std::vector<std::string> calls;
    for (int count : {500, 2000, 10000})
        for (int textureCount : {1, 4}) {
            Ours o = makeOurs(harness, count, textureCount);
            const std::string suffix = "_" + std::to_string(count) + "_" + std::to_string(textureCount);
            const std::string name = std::to_string(count) + " sprites, " + std::to_string(textureCount) +
                                     (textureCount == 1 ? " texture" : " interleaved textures");
            std::vector<double> build, frameMs, mergedMs;
            // Runs on through all loops of the case, so the sprites keep moving from one
            // measurement to the next.
            int frame = 0;
            for (int r = 0; r < repetitions; ++r) {
                // The same frame counts as the peer's: 400, 100 or 20, for 200,000 sprites per
                // repetition.
                const int n = std::max(4, 200000 / count);
                const auto start = std::chrono::steady_clock::now();
                for (int f = 0; f < n; ++f, ++frame) {
                    move(o, frame);
                    o.scene->visit(renderer, Mat4::IDENTITY, 0);
                    // Drops the commands just built, so no drawing is timed and they don't pile up
                    // over the frames.
                    renderer->discard();
                }
                // Seconds to nanoseconds, then per frame and per sprite, the unit of the peer's
                // build figure.
                build.push_back(peers::seconds(start) * 1e9 / n / count);
            }
            // As the director draws here, then with textures merged into shared calls.
            const bool directorMerges = renderer->mergesTextures();
            uint32_t directorCalls = 0;
            // The first pass keeps the renderer's own setting and the second forces merging on.
            // Where it was on already, both passes measure the same thing.
            for (std::vector<double>* times : {&frameMs, &mergedMs}) {
                renderer->setMergesTextures(times == &frameMs ? directorMerges : true);
                for (int r = 0; r < repetitions; ++r) {
                    const int n = 3;
                    const auto start = std::chrono::steady_clock::now();
                    for (int f = 0; f < n; ++f, ++frame) {
                        renderer->beginFrame();
                        move(o, frame);
                        o.scene->visit(renderer, Mat4::IDENTITY, 0);
                        renderer->render();
                        // Waits for the driver as the peer does, so both frame times include the
                        // finished drawing.
                        glFinish();
                    }
                    times->push_back(peers::seconds(start) * 1e3 / n);
                }
                // Read before the second pass, whose frames replace the count; the merged count is
                // read after that pass.
                if (times == &frameMs) directorCalls = renderer->getDrawCallCount();
            }
            // Puts the setting back, as the next case reads it again as the renderer's own.
            renderer->setMergesTextures(directorMerges);
            // A key the peer didn't deliver yields a zero figure, and its row then shows a ratio
            // of 0. This is also how a run without the peer gets through.
            cpu.push_back({name, peers::summarise(build), peer["build_ns" + suffix]});
            frames.push_back({name, peers::summarise(frameMs), peer["frame_ms" + suffix]});
            merged.push_back({name, peers::summarise(mergedMs), peer["frame_ms" + suffix]});
            calls.push_back(name + ": " + std::to_string(directorCalls) + " draw calls as the director draws here (" +
                            (directorMerges ? "merged" : "not merged: software rasteriser") + "), " +
                            std::to_string(renderer->getDrawCallCount()) + " merged; SFML sf::Sprite: " +
                            std::to_string(count));
            // Empties the scene and steps once before the next case builds its own, so the cases'
            // sprites don't add up.
            o.scene->removeAllChildren();
            harness.step(1);
        }
    peers::header("CPU per sprite: move, visit, commands | SFML: move, sf::VertexArray per texture", "ns");
    for (const Row& r : cpu)
        peers::row(r.name, r.ours, r.peer);
    peers::header("Whole frame as the director draws | SFML: sf::Sprite draws into sf::RenderTexture", "ms");
    for (const Row& r : frames)
        peers::row(r.name, r.ours, r.peer);
    // Compared with the same SFML frame times as the table before, since only our side has this
    // setting.
    peers::header("Whole frame, textures merged into shared calls | SFML: the same", "ms");
    for (const Row& r : merged)
        peers::row(r.name, r.ours, r.peer);
    std::printf("\n");
    for (const std::string& line : calls)
        std::printf("%s\n", line.c_str());
    return 0;
}
