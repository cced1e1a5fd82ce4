/*
 * Fills three dialog holders and lets a tap swap the pair in the pack for the single one.
 * placeHolderShown remembers which side is visible, and canAnimate locks out taps while a swap
 * runs. The gold dialog's pulse runs on its own node, apart from the fades on the two containers.
 */
#include "Book/amontillado/amontillado_p11.h"

#include "Book/amontillado/View_amontillado_P11_foot.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"

using namespace stage;

void amontillado_p11::registerReaders() {
    ORVReaders::add<View_amontillado_P11_foot>();
}

void amontillado_p11::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    dialogPack = find(background, "dialogPack");
    dialogPlaceHolder = find(background, "dialogPlaceHolder");
    blackLatin = find(dialogPack, "blackLatin");
    goldLatin = find(dialogPack, "goldLatin");
    if (blackLatin) loadDialogWithIndex(1, blackLatin, false);
    if (goldLatin) loadDialogWithIndex(2, goldLatin, false);
    if (dialogPlaceHolder) loadDialogWithIndex(3, dialogPlaceHolder, false);
    // The easing wraps the whole two-second in-and-out sequence, not each fade.
    if (goldLatin)
        goldLatin->runAction(RepeatForever::create(EaseInOut::create(
            Sequence::create({FadeIn::create(PULSE_SECONDS), FadeOut::create(PULSE_SECONDS)}), 2)));
}

bool amontillado_p11::onTouchBegan(Touch* touch, Event*) {
    // Without its dialog the placeholder has no area: every touch falls outside.
    if (!dialogPlaceHolder || dialogPlaceHolder->getChildren().empty() || !dialogPack) return true;
    // A bounding box is in the parent's space, so the touch is converted to the placeholder's
    // space before the test. The area serves for both directions of the swap.
    const Rect area = dialogPlaceHolder->getChildren().front()->getBoundingBox();
    if (!area.containsPoint(dialogPlaceHolder->convertTouchToNodeSpace(touch)) || !canAnimate) return true;
    canAnimate = false;
    // The first tap makes this true: the placeholder fades in and the pack out. The next tap
    // reverses the roles.
    placeHolderShown = !placeHolderShown;
    Node* in = placeHolderShown ? dialogPlaceHolder : dialogPack;
    Node* out = placeHolderShown ? dialogPack : dialogPlaceHolder;
    in->runAction(EaseInOut::create(FadeIn::create(CROSS_FADE_SECONDS), 2));
    out->runAction(EaseInOut::create(FadeOut::create(CROSS_FADE_SECONDS), 2));
    // The lock lasts exactly as long as the fades, so a tap cannot start opposing fades on the
    // same nodes.
    runAction(Sequence::create(
        {DelayTime::create(CROSS_FADE_SECONDS), CallFunc::create([this] { canAnimate = true; })}));
    return true;
}
