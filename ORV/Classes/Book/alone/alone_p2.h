#pragma once
// The graveyard of alone: the text and, on the tablet, two dialogs fade in over drifting fog that
// is already spread when the page shows; the graveyard view comes alive at the first touch.

#include "Pages/ORVStoryPage.h"

namespace stage {
class Sprite;
}

class alone_p2 : public ORVStoryPage<alone_p2> {
public:
    static void registerReaders();
    void onEnter() override;

    stage::Sprite* dialog1 = nullptr;
    stage::Sprite* dialog2 = nullptr;

private:
    void showDialogs();
    void spreadFog();
};

using alone_p2Reader = stage::ClassReader<alone_p2>;
