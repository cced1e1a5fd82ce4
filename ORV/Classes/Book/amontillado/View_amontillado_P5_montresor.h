#pragma once
// Montresor on amontillado p5: a tap on him makes him speak, and the page shows its next dialog.

#include "Book/amontillado/AmontilladoDialogCharacter.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P5_montresor : public AmontilladoDialogCharacter<View_amontillado_P5_montresor> {
public:
    void onEnter() override;
};

using View_amontillado_P5_montresorReader = stage::ClassReader<View_amontillado_P5_montresor>;
