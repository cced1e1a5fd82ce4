#include "Book/valdemar/valdemar_p22.h"

#include "stage/actions/ActionInterval.h"

using namespace stage;

void valdemar_p22::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    if (!background) return;
    if (Node* minuter = find(background, "minuter"))
        minuter->runAction(RepeatForever::create(RotateBy::create(1, -360)));
    if (Node* hourer = find(background, "hourer"))
        hourer->runAction(RepeatForever::create(RotateBy::create(12, -360)));
}
