#include "Book/valdemar/valdemar_p18.h"

#include "Book/valdemar/View_valdemar_P18_zombie.h"

using namespace stage;

void valdemar_p18::registerReaders() {
    ORVReaders::add<View_valdemar_P18_zombie>();
}

void valdemar_p18::onEnter() {
    ORVTextPage::onEnter();
    removeText();
    zombie = find<View_valdemar_P18_zombie>("pageHolder/brinSpine");
    // Set by the zombie's third tap as well as by the held turn.
    if (zombie) zombie->setOnBlockAnimationEventListener([this] { transformed = true; });
}

void valdemar_p18::turnForwardPage() {
    // Without the zombie (logged by the lookup) the page turns like any other.
    if (transformed || !zombie) {
        ORVPage::turnForwardPage();
        return;
    }
    zombie->animate();
    transformed = true;
}
