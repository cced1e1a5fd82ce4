#pragma once
// The coughing Fortunato of amontillado p9: his torch flame ("fire") sits on the bone "ref" and
// flickers by the page's own timeline; a tap makes him cough.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

namespace skeleton {
class Bone;
}

class View_amontillado_P9_fortunato : public ORVStoryView<View_amontillado_P9_fortunato> {
public:
    // Page 9's own scene file, read on every device for its flame clip.
    static constexpr const char* TIMELINE = "ORV/escenas/ipad/amontillado/amontillado_p9_ipad.csb";

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    stage::Node* fire = nullptr;
    stage::Timeline* timeline = nullptr;
    skeleton::Bone* refBone = nullptr;
    FMOD::Sound* fx = nullptr;
};

using View_amontillado_P9_fortunatoReader = stage::ClassReader<View_amontillado_P9_fortunato>;
