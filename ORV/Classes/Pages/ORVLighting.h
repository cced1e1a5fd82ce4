#pragma once
// One row of a lit page: the sprites one light shades and the light's values, applied in the
// lighting recipe's order: the sprites' lighting objects, the light in the page's scene, its
// colour, radii, brightness and depth, its position, each sprite taking the light and its lamp,
// then the flicker.

#include "stage/base/Color.h"
#include "stage/base/Vec.h"

#include <optional>
#include <string>
#include <vector>

namespace stage {
class Node;
}
class ORVMultiLightEffect;
class ORVNodeLookup;

struct ORVLighting {
    struct Flicker {
        float minPeriod = 0, maxPeriod = 0, minBrightness = 0, maxBrightness = 0;
    };

    // Paths of the lit sprites below the node the row is applied from.
    std::vector<std::string> sprites;
    stage::Color3B color = stage::Color3B::WHITE;
    float cutoffRadius = 500;
    float halfRadius = 0.5f;
    std::optional<float> brightness; // the light's own default when not set
    float depth = 100;
    stage::Vec2 position; // in the scene's space
    stage::Color3B ambient = stage::Color3B::WHITE;
    std::string normalMap = "default_NRM.png";
    std::optional<Flicker> flicker;

    // The warm lamp at the centre of the visible area that the cover, the sketchbook and the
    // bookshop share (colour (255, 222, 144), reach 1400, half radius 0.8, ambient 170).
    static ORVLighting centredLamp(std::vector<std::string> sprites, float depth, Flicker flicker);

    // The light, held by the sprites it shades; null (nothing made) when none of them is there.
    // Sprites are looked up through the page's lookup, so a missing one is logged.
    ORVMultiLightEffect* apply(stage::Node* from, stage::Node* page, ORVNodeLookup& lookup) const;
};
