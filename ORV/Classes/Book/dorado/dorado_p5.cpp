/*
 * Prepares the landscape's parallax and the two particle groups in its layers, and marks the
 * forward turn as a fade. The clouds, skull, knight and raven handle their own touches in their
 * view classes; the page only registers their readers.
 */
#include "Book/dorado/dorado_p5.h"

#include "Book/dorado/View_dorado_P5_clouds.h"
#include "Book/dorado/View_dorado_P5_crow.h"
#include "Book/dorado/View_dorado_P5_skull.h"
#include "Book/dorado/View_dorado_P5_warrior.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVUtilities.h"
#include "stage/nodes/ParallaxNode.h"

using namespace stage;

void dorado_p5::registerReaders() {
    ORVReaders::add<View_dorado_P5_clouds, View_dorado_P5_skull, View_dorado_P5_warrior, View_dorado_P5_crow,
                    ORVParallax2>();
}

void dorado_p5::onEnter() {
    ORVTextPage::onEnter();
    if (auto* parallax = find<ORVParallax2>("parallaxContainer")) {
        const std::vector<Vec2> ratios = {{0, 0},    {1.8f, 0.5f}, {1.1f, 0.5f}, {1.8f, 0.5f}, {1.1f, 0.8f},
                                          {1.8f, 0}, {1.8f, 0},    {3.5f, 1.3f}, {3.5f, 1.3f}, {0, 0}};
        // The last of the four limits depends on the device: -80 on the iPad, -60 elsewhere.
        parallax->initWithRatios(ratios, 40, -40, 40, manager->isIpad() ? -80 : -60, false, false, 0.07f,
                                 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
        parallax->setInvertYAxisDevice(true);
        parallax->setInvertXAxisDevice(true);
        // The layers are taken from the parallax after initWithRatios, and both particle groups
        // are looked up below them, not below the page.
        Node* layers = parallax->parallaxNode;
        ORVUtilities::updateParticle(find(layers, "raptorSkull/flyers"), 400, 0.1f);
        ORVUtilities::updateParticle(find(layers, "skull/flyers2"), 400, 0.1f);
    }
    if (!manager->isIpad()) removeText();
}

void dorado_p5::turnForwardPage() {
    // The flag is set before the base class turns the page, so that the turn already finds it.
    manager->setFadeTransition(true);
    ORVPage::turnForwardPage();
}
