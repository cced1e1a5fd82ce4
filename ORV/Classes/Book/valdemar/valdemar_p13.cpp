/*
 * Builds one endless spin and gives the second spiral a clone of it, since a running action has a
 * single target; either spiral may be missing.
 */
#include "Book/valdemar/valdemar_p13.h"

#include "stage/actions/ActionInterval.h"

using namespace stage;

void valdemar_p13::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    if (!background) return;
    auto* spin = RepeatForever::create(RotateBy::create(2, -360));
    if (Node* spiral = find(background, "spiral1")) spiral->runAction(spin);
    if (Node* spiral = find(background, "spiral2")) spiral->runAction(spin->clone());
}
