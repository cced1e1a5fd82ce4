#include "Book/valdemar/View_valdemar_P10_background.h"

#include "stage/actions/ActionGrid.h"
#include "stage/nodes/NodeGrid.h"

using namespace stage;

void View_valdemar_P10_background::onEnter() {
    Node::onEnter();
    // Entered again under a container: the old grid would go on waving over nothing.
    if (grid) {
        grid->removeFromParent();
        grid = nullptr;
    }
    spine = loadSpine("spine_valdemar_p10_fondo");
    if (!spine) return;
    spine->setAnimation(0, "reposo", true);
    grid = NodeGrid::create();
    grid->addChild(spine);
    grid->runAction(RepeatForever::create(Waves3D::create(20, Size(10, 10), 10, 30)));
    addChild(grid);
}

void View_valdemar_P10_background::onExitTransitionDidStart() {
    if (grid) grid->runAction(StopGrid::create());
    Node::onExitTransitionDidStart();
}

bool View_valdemar_P10_background::onTouchBegan(Touch* touch, Event*) {
    // The grid stands at the view's origin, so the skeleton's box is in the view's space.
    return tapWithoutEffect(touch);
}
