#pragma once
// A star field: each initStars adds one twinkling star skeleton at a random place inside the
// view's first child, with a random size, speed, starting moment and opacity, so many calls give
// stars that do not blink in step.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

class stars_view : public stage::Node {
public:
    static constexpr const char* STAR = "spine_commons_p0_stars";
    static constexpr const char* ANIMATION = "animation";

    static stars_view* create();
    bool init() override;
    // The base enter; the first child is the area the stars go in.
    void onEnter() override;
    // One star; once the view has entered. Without an area or a star skeleton it adds nothing.
    void initStars(float minScale, float maxScale, float minSpeed, float maxSpeed, float minOpacity,
                   float maxOpacity);

    // Not owned.
    stage::Node* starArea = nullptr;

private:
    bool _complained = false;
};

using stars_viewReader = stage::ClassReader<stars_view>;
