/*
 * Plays the page's one scene on a touch: sound, fog and rising landscape start together, and the
 * tremor follows by a delay. Nothing here sets canAnimate back, so later touches do nothing.
 */
#include "Book/dorado/dorado_p4.h"

#include "Book/dorado/View_dorado_P4_dementor.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/FShake.h"
#include "Utils/ORVUtilities.h"
#include "stage/actions/ActionEase.h"
#include "stage/core/Device.h"
#include "stage/core/Director.h"

using namespace stage;

void dorado_p4::registerReaders() {
    ORVReaders::add<View_dorado_P4_dementor>();
}

void dorado_p4::onEnter() {
    ORVTextPage::onEnter();
    fog = find("background/fog");
    ORVUtilities::updateParticle(fog, 400, 0.1f);
    if (manager->audioManager) fx = manager->audioManager->loadFX("fx_dorado_p4_sombra", false, "");
    if (!manager->isIpad()) removeText();
}

bool dorado_p4::onTouchBegan(Touch*, Event*) {
    if (!canAnimate) return true;
    canAnimate = false;
    if (Node* background = find("background")) {
        // The rise takes 2 s, so the tremor at 2.9 s comes 0.9 s after the landscape has come to
        // rest. It shakes the page itself, not the background.
        auto* shake = Sequence::create(DelayTime::create(2.9f), CallFunc::create([this] {
                                           runAction(FShake::actionWithDuration(0.5f, 10));
                                           Device::vibrate(0.5f);
                                       }));
        // The landscape rises by what it has above the visible area.
        const float excess =
            background->getBoundingBox().size.height - Director::getInstance()->getVisibleSize().height;
        // A landscape 1000 high over a visible height of 768 rises by 232. The delayed tremor runs
        // beside the move, not after it.
        background->runAction(Spawn::create(EaseInOut::create(MoveBy::create(2, Vec2(0, excess)), 2), shake));
    }
    if (manager->audioManager && fx) manager->audioManager->playFX(fx, 1);
    if (fog) fog->runAction(ScaleTo::create(1.5f, 0.5f));
    return true;
}
