/*
 * Moves the clouds and the text under grid nodes, because a wave action bends what its NodeGrid
 * holds. The clouds repeat their wave unchanged, while update() lowers the text's `amplitude` each
 * frame until it reaches zero and the grid is stopped.
 */
#include "Book/alone/alone_p5.h"

#include "Book/alone/View_alone_P5_cape.h"
#include "Book/alone/View_alone_P5_cloud.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"
#include "stage/nodes/NodeGrid.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void alone_p5::registerReaders() {
    ORVReaders::add<View_alone_P5_cloud, View_alone_P5_cape>();
}

void alone_p5::onEnter() {
    ORVTextPage::onEnter();
    // Removed and added to the text grid in the same step, so it stays alive.
    if (text) text->removeFromParent();

    Node* background = find("background");
    Node* clouds = find(background, "clouds");
    Node* holder = find(background, "nodeGridPH");
    // Without both nodes the clouds stay where the scene put them, unwaved.
    if (clouds && holder) {
        clouds->removeFromParent();
        NodeGrid* grid = NodeGrid::create();
        grid->addChild(clouds);
        grid->runAction(RepeatForever::create(Waves3D::create(10, Size(5, 5), 10, 5)));
        holder->addChild(grid);
    }

    if (text) {
        text->setOpacity(0);
        text->runAction(Sequence::create(DelayTime::create(1), EaseInOut::create(FadeIn::create(3), 2)));
        textGrid = NodeGrid::create();
        textGrid->addChild(text);
        textWaves = Waves3D::create(10, Size(10, 10), 10, amplitude);
        textGrid->runAction(textWaves.get());
        addChild(textGrid);
    }
}

void alone_p5::onExit() {
    ORVTextPage::onExit();
    textWaves = nullptr;
}

void alone_p5::update(float dt) {
    ORVPage::update(dt);
    if (!waving) return;
    // From 40 at 3 a second, the decay takes about 13.3 s. The wave action lasts 10 s, when the
    // amplitude is still about 10.
    amplitude -= 3 * dt;
    if (amplitude < 0) {
        amplitude = 0;
        waving = false;
        // From 10 s the text holds its last wave pose; this flattens it.
        if (textGrid) textGrid->runAction(StopGrid::create());
    }
    if (textWaves) textWaves->setAmplitude(amplitude);
}

void alone_p5::onExitTransitionDidStart() {
    // Ends the decay as the page starts to leave, since update() returns early from here on.
    waving = false;
    ORVTextPage::onExitTransitionDidStart();
}

void alone_p5::turnForwardPage() {
    // Set before the base call, so the fade is already chosen when the page turns.
    manager->setFadeTransition(true);
    ORVPage::turnForwardPage();
}
