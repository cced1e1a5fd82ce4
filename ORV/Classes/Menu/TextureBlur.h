#pragma once
// A two-pass Gaussian blur of a texture on the GPU (first along x, then along y), drawn into a
// render texture when the frame is rendered.
//
// The input must be a render texture's texture, which is stored bottom-up: the first pass flips
// it, so a plain sprite of the result's texture shows the picture upright.

#include "stage/base/Vec.h"

namespace stage {
class ProgramState;
class RenderTexture;
class Texture2D;
} // namespace stage

class TextureBlur {
public:
    // The most weights (and so the largest radius in steps) the shader takes.
    static constexpr int MAX_WEIGHTS = 64;

    // A render texture of the texture's size (truncated to whole units), autoreleased, holding the
    // blurred picture once the frame has been drawn. `radius` is the reach in texels (1 to 64),
    // `step` the distance between samples (1 to radius / 2 + 1). Null after a failed check (logged)
    // or when "TextureBlur.fsh" is missing or does not compile.
    static stage::RenderTexture* create(stage::Texture2D* target, int radius, int step);
    // Writes `count` weights (1 to 64): weights[0] for the centre, weights[i] for each of the two
    // samples i steps away; the centre and both mirror images of the others sum to 1.
    static void calculateGaussianWeights(int count, float* weights);
    // A program state of its own for one pass (autoreleased), with "pixelSize", "direction",
    // "radius" (the weight count) and "weights" set; the weights are copied. The program is
    // compiled once and kept. Null when the shader file is missing or does not compile.
    static stage::ProgramState* getBlurShader(const stage::Vec2& pixelSize, const stage::Vec2& direction,
                                              int count, const float* weights);
};
