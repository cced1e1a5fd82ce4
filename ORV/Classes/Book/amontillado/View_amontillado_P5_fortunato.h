#pragma once
// The tipsy Fortunato of amontillado p5: his wine follows his hand 120 points below the bone
// "ref"; a tap makes him hiccup, with bubbles rising while he does, and the page shows its next
// dialog.

#include "Book/amontillado/AmontilladoDialogCharacter.h"
#include "stage/loader/ClassReader.h"

namespace skeleton {
class Bone;
}
namespace stage {
class ParticleSystem;
}

class View_amontillado_P5_fortunato : public AmontilladoDialogCharacter<View_amontillado_P5_fortunato> {
    friend class AmontilladoDialogCharacter<View_amontillado_P5_fortunato>;

public:
    static constexpr float WINE_BELOW_BONE = 120;
    static constexpr float BUBBLES_PER_SECOND = 5;

    void onEnter() override;
    void update(float dt) override;

    stage::Node* wine = nullptr;
    skeleton::Bone* refBone = nullptr;
    stage::ParticleSystem* bubbles = nullptr;

private:
    void react();
    void rearm();
};

using View_amontillado_P5_fortunatoReader = stage::ClassReader<View_amontillado_P5_fortunato>;
