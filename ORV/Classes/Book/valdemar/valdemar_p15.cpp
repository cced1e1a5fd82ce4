/*
 * Waits for one touch and then brings its content in by timed fades that differ by device. onEnter
 * hides the text, loads the dialog, collects the images and lights the background; onTouchBegan
 * spends canAnimate and starts the fades. On an iPad they end in apparition, elsewhere only the
 * text follows the dialog.
 */
#include "Book/valdemar/valdemar_p15.h"

#include "Book/valdemar/View_valdemar_P15_doctor.h"
#include "Book/valdemar/View_valdemar_P15_images.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p15::registerReaders() {
    ORVReaders::add<View_valdemar_P15_doctor, View_valdemar_P15_images>();
}

void valdemar_p15::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find<Sprite>("background");
    // Before the background check, so the text starts hidden even when the scene has no
    // background.
    if (text) text->setOpacity(0);
    if (!background) return;
    dialogPlaceHolder = find(background, "dialogPlaceHolder");
    if (dialogPlaceHolder) loadDialogWithIndex(1, dialogPlaceHolder, false);
    for (const char* name : {"mouthSpine", "eyeSpine"})
        if (auto* image = find<View_valdemar_P15_images>(background, name)) images.push_back(image);

    const Size visible = Director::getInstance()->getVisibleSize();
    ORVLighting row;
    row.sprites = {"background"};
    row.color = Color3B(222, 222, 222);
    row.cutoffRadius = 2400;
    row.halfRadius = 0.8f;
    row.depth = 400;
    // 100 in from the left and 100 below the top: a visible height of 768 puts it at y 668.
    row.position = Vec2(100, visible.height - 100);
    row.ambient = Color3B(170, 170, 170);
    row.flicker = ORVLighting::Flicker{0.07f, 0.12f, 0.8f, 1.1f};
    row.apply(this, this, lookup);

    if (manager->audioManager)
        apparitionFx = manager->audioManager->loadFX("fx_valdemar_p15_aparicion", false, "");
}

bool valdemar_p15::onTouchBegan(Touch*, Event*) {
    if (!canAnimate) return true;
    canAnimate = false;
    if (dialogPlaceHolder) dialogPlaceHolder->runAction(EaseInOut::create(FadeIn::create(2), 2));
    // On an iPad the 5 s fades end 9.5 s after the touch; elsewhere the text waits 4 s and is full
    // at 8 s. The images are armed in apparition, so only on an iPad.
    if (manager->isIpad())
        runAction(Sequence::create(DelayTime::create(4.5f), CallFunc::create([this] { apparition(); })));
    else if (text)
        text->runAction(Sequence::create(DelayTime::create(4), EaseInOut::create(FadeIn::create(4), 2)));
    if (manager->audioManager && apparitionFx) manager->audioManager->playFX(apparitionFx, 1);
    return true;
}

void valdemar_p15::apparition() {
    // Linear, and the same for all four: copies of one fade.
    auto* fade = FadeIn::create(5);
    Node* background = getChildByName("background");
    Node* mouthSpine = background ? background->getChildByName("mouthSpine") : nullptr;
    // The fade itself goes to this node alone, as a running action has one target; the others get
    // clones.
    if (mouthSpine) mouthSpine->runAction(fade);
    for (const char* name : {"mouth", "eyeSpine"})
        if (Node* node = background ? find(background, name) : nullptr) node->runAction(fade->clone());
    if (text) text->runAction(fade->clone());
    for (View_valdemar_P15_images* image : images)
        image->setCanAnimate();
}
