/*
 * Puts the shared manager and audio back to known settings for each page and forwards menu and
 * turn requests to the manager. init() fetches the manager that the other methods use. Because
 * onEnter() resets the transitions, a derived page that wants different ones must set them after
 * calling it.
 */
#include "Pages/ORVPage.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Native/ORVFlashlight.h"
#include "stage/base/Ref.h"

ORVPage::~ORVPage() = default;

bool ORVPage::init() {
    if (!Node::init()) return false;
    manager = ORVManager::sharedORVManager();
    // Runs at creation, not on entry, so effects a derived page starts later in its own onEnter()
    // are not cut off.
    if (manager->audioManager) manager->audioManager->stopAllFX();
    return true;
}

void ORVPage::onEnter() {
    Node::onEnter();
    manager->setCanSwipe(true);
    manager->setCanTurnPage(true);
    manager->setFadeTransition(false);
    manager->setCrossFadeTransition(false);
    manager->setFadeTransitionColor(stage::Color3B::BLACK);
    manager->setSlideInTransition(false);
    manager->setCrossFadeTransitionTime(1.2f);
    manager->setFadeTransitionTime(2.4f);
    manager->setSlideInTransitionTime(1.2f);
    manager->releaseFXOnStop = true;

    ORVAudioManager* audio = manager->audioManager;
    if (!audio) return;
    audio->resetFadeMusicValues();
    // Music that is muted or already at full volume is left alone, so turning pages does not
    // restart the fade.
    if (!audio->isMusicMuted() && audio->getMusicVolume() != 1.0f) audio->fadeInMusicWithDuration(1.0f);
    // The page that entered last owns the listener; a weak handle keeps it safe after the page goes.
    stage::WeakPtr<ORVPage> self(this);
    audio->setOnFadeMusicEndEventListener([self] {
        if (ORVPage* page = self.get()) page->fadeMusicDidEnd();
    });
}

void ORVPage::update(float dt) {
    if (manager && manager->audioManager) manager->audioManager->update(dt);
}

void ORVPage::showMenu() {
    manager->showMenu();
    turnFlashOff();
}

void ORVPage::turnForwardPage() {
    turnFlashOff();
    manager->turnForwardPage();
}

void ORVPage::turnBackPage() {
    turnFlashOff();
    manager->turnBackPage();
}

void ORVPage::turnFlashOff() {
    ORVFlashlight::switchFlash(false);
}
