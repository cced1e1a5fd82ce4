/*
 * Chooses the transition for each direction before handing the turn to ORVPage, which then carries
 * it out.
 */
#include "Book/amontillado/amontillado_p4iphone.h"

#include "Managers/ORVManager.h"

void amontillado_p4iphone::turnForwardPage() {
    manager->setFadeTransition(true);
    ORVPage::turnForwardPage();
}

void amontillado_p4iphone::turnBackPage() {
    manager->setSlideInTransitionTime(BACK_SLIDE_SECONDS);
    manager->setSlideInTransition(true);
    ORVPage::turnBackPage();
}
