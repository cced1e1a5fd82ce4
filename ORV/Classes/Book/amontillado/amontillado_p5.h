#pragma once
// Fortunato and Montresor on amontillado p5: each tap either of them accepts fades in the page's
// next dialog, five at most. On a phone the dialogs carry the words alone.

#include "Pages/ORVStoryPage.h"

class View_amontillado_P5_fortunato;
class View_amontillado_P5_montresor;

class amontillado_p5 : public ORVStoryPage<amontillado_p5> {
public:
    static constexpr int MAX_DIALOGS = 5;
    static constexpr float DIALOG_FADE_SECONDS = 1;

    static void registerReaders();

    void onEnter() override;

    // Fades in the next dialog placeholder; the callback both views are given.
    void animateDialog();

    View_amontillado_P5_fortunato* fortunatoView = nullptr;
    View_amontillado_P5_montresor* montresorView = nullptr;
    stage::Node* dialogs = nullptr;
    int dialogCount = 0;
};

using amontillado_p5Reader = stage::ClassReader<amontillado_p5>;
