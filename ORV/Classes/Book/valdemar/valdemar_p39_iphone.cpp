/*
 * Each RotateBy adds a full turn, so the endless repeat joins without a jump; a missing spiral is
 * skipped.
 */
#include "Book/valdemar/valdemar_p39_iphone.h"

#include "stage/actions/ActionInterval.h"

void valdemar_p39_iphone::onEnter() {
    ORVTextPage::onEnter();
    if (stage::Node* spiral = find("background/spiral"))
        spiral->runAction(stage::RepeatForever::create(stage::RotateBy::create(3, -360)));
}
