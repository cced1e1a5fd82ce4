/*
 * Blurs a texture by drawing it twice with one shared shader program, first along x into a
 * temporary canvas, then along y from that canvas into the one returned. `create` checks radius
 * and step, derives the number of weights from them and gives each pass its own program state,
 * because the passes differ in direction. A failure at any stage returns null.
 */
#include "Menu/TextureBlur.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"

#include <cmath>

using namespace stage;

namespace {
const char* const PROGRAM_KEY = "TextureBlur";

// The program enters the cache only after it has compiled, so a missing, empty or broken shader
// file is tried again on the next call.
Program* blurProgram() {
    ProgramCache* cache = ProgramCache::getInstance();
    if (Program* kept = cache->getProgram(PROGRAM_KEY)) return kept;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("TextureBlur.fsh");
    const std::string source = path.empty() ? std::string() : files->getStringFromFile(path);
    if (source.empty()) {
        log("TextureBlur: no shader \"TextureBlur.fsh\"");
        return nullptr;
    }
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, source);
    if (!program) return nullptr; // the compiler's message is in the log
    cache->addProgram(program, PROGRAM_KEY);
    return program;
}

// One pass: `source` drawn at the canvas's centre with `state` into a new w x h render texture.
RenderTexture* drawPass(Sprite* source, ProgramState* state, int w, int h) {
    RenderTexture* canvas = RenderTexture::create(w, h);
    if (!canvas) return nullptr;
    source->setPosition(Vec2(w / 2.0f, h / 2.0f));
    source->setProgramState(state);
    canvas->begin();
    canvas->visitInto(source);
    canvas->end();
    return canvas;
}
} // namespace

void TextureBlur::calculateGaussianWeights(int count, float* weights) {
    if (count < 1 || !weights) return;
    const float sigma = 1.0f / 3.0f;
    // The bell curve's peak density times a sample spacing of 1 / count; 2.5066283 is the square
    // root of 2 pi. With sigma at one third, the outermost sample (x = 1) lies three sigmas out.
    const float norm = 1.0f / (sigma * 2.5066283f * static_cast<float>(count));
    const float k = 0.5f / (sigma * sigma);
    weights[0] = 1.0f;
    // Leaves before the spacing below would divide by zero.
    if (count == 1) return;
    const float d = 1.0f / static_cast<float>(count - 1);
    for (int i = 1; i < count; ++i) {
        const float x = static_cast<float>(i) * d;
        weights[i] = std::exp(-x * x * k) * norm;
        // The centre keeps what the mirrored pairs leave over, which makes the sum 1. For count 3,
        // weights[1] is about 0.1295 and weights[2] about 0.0044, so the centre gets about 0.7321.
        weights[0] -= weights[i] + weights[i];
    }
}

ProgramState* TextureBlur::getBlurShader(const Vec2& pixelSize, const Vec2& direction, int count,
                                         const float* weights) {
    Program* program = blurProgram();
    ProgramState* state = program ? ProgramState::create(program) : nullptr;
    if (!state) return nullptr;
    state->setUniformVec2("pixelSize", pixelSize);
    state->setUniformVec2("direction", direction);
    state->setUniformInt("radius", count);
    state->setUniformFloatv("weights", static_cast<std::size_t>(count), weights);
    return state;
}

RenderTexture* TextureBlur::create(Texture2D* target, int radius, int step) {
    if (!target) {
        logAssert("Null pointer passed as a texture to blur");
        return nullptr;
    }
    if (radius > MAX_WEIGHTS) {
        logAssert("Blur radius is too big");
        return nullptr;
    }
    if (radius < 1) {
        logAssert("Blur radius is too small");
        return nullptr;
    }
    if (step > radius / 2 + 1) {
        logAssert("Step is too big");
        return nullptr;
    }
    if (step < 1) {
        logAssert("Step is too small");
        return nullptr;
    }

    const Size size = target->getContentSize();
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    const Vec2 pixelSize(static_cast<float>(step) / size.width, static_cast<float>(step) / size.height);
    // Whole division: radius 10 with step 3 gives 3 weights. The checks above keep the result
    // between 1 and 64, so it fits the array below.
    const int count = radius / step;
    float weights[MAX_WEIGHTS];
    calculateGaussianWeights(count, weights);

    RefPtr<ProgramState> alongX(getBlurShader(pixelSize, Vec2(1, 0), count, weights));
    RefPtr<ProgramState> alongY(getBlurShader(pixelSize, Vec2(0, 1), count, weights));
    if (!alongX || !alongY) return nullptr;

    // The input is stored bottom-up: flipped, it is drawn upright into the first canvas.
    RefPtr<Sprite> first(Sprite::createWithTexture(target));
    if (!first) return nullptr;
    first->setFlippedY(true);
    RefPtr<RenderTexture> horizontal(drawPass(first.get(), alongX.get(), w, h));
    if (!horizontal) return nullptr;

    // Not flipped: the first canvas's texture is also stored bottom-up, so this pass draws the
    // picture upside down, and the second canvas's own bottom-up storage turns it upright again.
    RefPtr<Sprite> second(Sprite::createWithTexture(horizontal->getTexture()));
    if (!second) return nullptr;
    RefPtr<RenderTexture> vertical(drawPass(second.get(), alongY.get(), w, h));
    return vertical.get();
}
