/*
 * Measures one touch from start to lift and turns a page when it was quick and long enough. Began
 * records the position and time, moved overwrites the latest position, and ended compares the two.
 * One shared instance holds this state, so a new touch replaces the previous measurement.
 */
#include "Utils/ORVSwipe.h"

#include "Managers/ORVManager.h"
#include "Pages/ORVPage.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"

ORVSwipe* ORVSwipe::m_mySingleton = nullptr;

ORVSwipe* ORVSwipe::sharedORVSwipe() {
    if (!m_mySingleton) m_mySingleton = new ORVSwipe();
    return m_mySingleton;
}

bool ORVSwipe::onTouchBegan(stage::Touch* touch, stage::Event*) {
    // Setting both keeps a tap that never moves at distance 0.
    startX = lastX = touch->getLocation().x;
    // The engine's clock: steady in a window, simulated in headless runs.
    startTime = static_cast<double>(stage::Clock::nowMilliseconds());
    return true;
}

void ORVSwipe::onTouchMoved(stage::Touch* touch, stage::Event*) {
    lastX = touch->getLocation().x;
}

void ORVSwipe::onTouchEnded(stage::Touch*, stage::Event*) {
    ORVManager* manager = ORVManager::existingInstance();
    if (!manager) return;
    const double share = manager->isIpad() ? 0.4 : 0.5;
    if (static_cast<double>(stage::Clock::nowMilliseconds()) - startTime >= 500.0) return;
    // Start minus last makes a leftward swipe positive: on a 1000-wide tablet view, 700 to 250
    // gives 450, above the 400 needed.
    const double distance = startX - lastX;
    const double width = stage::Director::getInstance()->getVisibleSize().width;
    // Without a page (nothing could be loaded) the manager turns itself.
    auto* page = dynamic_cast<ORVPage*>(manager->currentPageNode);
    if (distance > width * share)
        page ? page->turnForwardPage() : manager->turnForwardPage();
    else if (distance < -(width * share))
        page ? page->turnBackPage() : manager->turnBackPage();
}
