#include "Book/alone/View_alone_P2_scene.h"

void View_alone_P2_scene::onEnter() {
    Node::onEnter();
    static const char* const names[] = {"spine_alone_p2_madre", "spine_alone_p2_bruma", "spine_alone_p2_humo",
                                        "spine_alone_p2_wend", "spine_alone_p2_tumba"};
    // A container that makes the view enter again has taken the earlier skeletons.
    spines.clear();
    if (stage::Node* grass = find("grass")) grass->setLocalZOrder(1);
    for (int i = 0; i < 5; ++i) {
        skeleton::SkeletonAnimation* figure = loadSpine(names[i]);
        if (!figure) continue;
        spines.push_back(figure);
        if (i == 3) figure->setAnimation(1, "reposo", true);
        // Held on its first frame until the graveyard comes alive.
        if (skeleton::TrackEntry* entry = figure->setAnimation(0, "inicio", true)) entry->setTimeScale(0);
        // The first figure stands behind the grass, the others in front of it.
        addChild(figure, i == 0 ? 0 : 2);
    }
    loadSound(fx, "fx_alone_p2_cementerio");
}

bool View_alone_P2_scene::onTouchBegan(stage::Touch*, stage::Event*) {
    if (takeTap(true)) {
        for (skeleton::SkeletonAnimation* figure : spines)
            figure->setAnimation(0, "cementerio", false);
        playSound(fx);
    }
    return true;
}
