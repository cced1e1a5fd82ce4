/*
 * Prepares the card's timeline, the finger parallax and a delayed chain of sounds on entry. The
 * sounds run on their own from the page's action sequence, whatever the reader does. Touches
 * matter only on the card: canAnimate blocks them while a clip plays, and alternate picks the clip
 * for the next accepted one.
 */
#include "Book/amontillado/amontillado_p19.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Touch.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"

using namespace stage;

void amontillado_p19::registerReaders() {
    ORVReaders::add<ORVParallax2>();
}

void amontillado_p19::onEnter() {
    ORVTextPage::onEnter();
    timeline =
        SceneLoader::createTimeline("ORV/assets/ipad/amontillado/p19/prefabs/View_amontillado_P19_card.csb");
    if (timeline) timeline->retain();
    if (auto* parallax = find<ORVParallax2>("parallaxContainer")) {
        // The card is looked up inside the parallax container, so without that container it stays
        // null and touches have no effect.
        card = find(parallax, "cardRect");
        parallax->initWithRatios(
            {{-0.5f, -0.2f}, {-0.5f, -0.2f}, {0.3f, 0.2f}, {-0.5f, -0.3f}, {-0.5f, -0.3f}, {0.5f, -0.5f}}, 12,
            -12, 20, -12, true, false, 0.07f, 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
    }
    // Kept in a member because the delayed callbacks read it when they fire, long after onEnter
    // has returned.
    property = NodeCustomProperty::getCustomProperty(this);
    auto play = [this](const char* name, bool always) {
        return CallFunc::create([this, name, always] {
            if ((always || property.empty()) && manager->audioManager)
                manager->audioManager->loadAndPlayFX(name, false, 1, "");
        });
    };
    // Delays in a sequence add up: the first sound comes at 23 s, the second at 23 + 5 = 28 s. The
    // second depends on an empty property, the first does not.
    runAction(Sequence::create(DelayTime::create(23), play("fx_amontillado_p19_cadenas", true),
                               DelayTime::create(5), play("fx_amontillado_p19_suspiro", false)));
    fx = manager->audioManager ? manager->audioManager->loadFX("fx_amontillado_p19_carta", false, "")
                               : nullptr;
}

void amontillado_p19::onExit() {
    ORVTextPage::onExit();
    if (timeline) timeline->release();
    timeline = nullptr;
}

bool amontillado_p19::onTouchBegan(Touch* touch, Event*) {
    // The touch as it comes against the card's box in the layer's space: the box drifts with
    // the layer, within the layer's bounds.
    if (!card || !card->getBoundingBox().containsPoint(touch->getLocation()) || !canAnimate) return true;
    canAnimate = false;
    const char* clip = alternate ? "animation2" : "animation";
    // Flipped only for accepted taps: the first plays "animation", the second "animation2", the
    // third "animation" again, and a tap during a clip does not use up a turn.
    alternate = !alternate;
    // The end callback reopens the card for taps; it holds the page weakly, as the page may be
    // gone when the clip ends.
    ORVTimelines::replay(this, timeline, clip, false, [self = WeakPtr<amontillado_p19>(this)] {
        if (amontillado_p19* page = self.get()) page->canAnimate = true;
    });
    if (fx && manager->audioManager) manager->audioManager->playFX(fx, 1);
    return true;
}
