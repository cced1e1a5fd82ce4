/*
 * Starts the endless turn on entry; a scene without the spiral is left still.
 */
#include "Book/valdemar/valdemar_p19.h"

#include "stage/actions/ActionInterval.h"

void valdemar_p19::onEnter() {
    ORVTextPage::onEnter();
    if (stage::Node* spiral = find("background/spiral"))
        spiral->runAction(stage::RepeatForever::create(stage::RotateBy::create(2, 360)));
}
