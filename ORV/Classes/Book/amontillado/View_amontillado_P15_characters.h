#pragma once
// A walker of amontillado p15: the skeleton its node's custom property names walks to the right
// across the screen for 32 s, its torch ("fire") carried 13 points below the bone "ref".

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

namespace skeleton {
class Bone;
}

class View_amontillado_P15_characters : public ORVStoryView<View_amontillado_P15_characters> {
public:
    static constexpr float WALK_SECONDS = 32;
    // The walk in half visible widths.
    static constexpr float TABLET_WALK_FACTOR = 4.5f;
    static constexpr float PHONE_WALK_FACTOR = 6;
    static constexpr float FIRE_BELOW_BONE = 13;

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    stage::Node* fire = nullptr;
    skeleton::Bone* refBone = nullptr;
};

using View_amontillado_P15_charactersReader = stage::ClassReader<View_amontillado_P15_characters>;
