/*
 * On entry hides the text, configures the parallax and takes the background, arc and image from
 * its inner node. The background's zoom drives the rest: its closing callback fades the text in
 * and sets canShowImage, which animate checks before showing the image. Touches before that do
 * nothing and are not kept.
 */
#include "Book/amontillado/amontillado_p18.h"

#include "Book/amontillado/View_amontillado_P18_fortunato.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void amontillado_p18::registerReaders() {
    ORVReaders::add<View_amontillado_P18_fortunato, ORVParallax2>();
}

void amontillado_p18::onEnter() {
    ORVTextPage::onEnter();
    // Hidden at once so that the FadeIn after the zoom starts from transparent.
    if (text) text->setOpacity(0);
    auto* parallax = find<ORVParallax2>("parallaxContainer");
    if (parallax) {
        parallax->initWithRatios({{-2, -1}, {0, 0}, {0.8f, 0.8f}, {0, 0}}, 60, -20, 20, -12, false, false,
                                 0.07f, 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
        parallax->setInvertYAxisDevice(true);
    }
    Node* layers = parallax ? parallax->parallaxNode : nullptr;
    const float scale = manager->isIpad() ? 1.0f : 0.56f;
    Node* background = find(layers, "background");
    if (background)
        background->runAction(
            Sequence::create(EaseInOut::create(ScaleTo::create(3, scale), 2), CallFunc::create([this] {
                                 // Sits in the background's sequence, so both the text and the
                                 // permission to show the image depend on that node being found.
                                 canShowImage = true;
                                 if (text) text->runAction(EaseInOut::create(FadeIn::create(2), 2));
                             })));
    Node* arc = find(layers, "arc");
    if (arc) arc->runAction(EaseInOut::create(ScaleTo::create(3, scale), 2));
    image = find(layers, "image");
    if (Node* dialog = find(image, "dialogPlaceHolder")) loadDialogWithIndex(1, dialog, false);
    setLights(background, arc);
}

void amontillado_p18::setLights(Node* first, Node* second) {
    std::vector<std::string> names;
    // Collects bare names, not paths, so the two nodes must share the parent handed to apply
    // below.
    for (Node* node : {first, second})
        if (node) names.push_back(node->getName());
    // Past this return at least one node exists, so second is not null whenever first is.
    if (names.empty()) return;
    ORVLighting::centredLamp(names, 400, {0.07f, 0.12f, 0.8f, 1.1f})
        .apply(first ? first->getParent() : second->getParent(), this, lookup);
}

bool amontillado_p18::onTouchBegan(Touch*, Event*) {
    animate();
    return true;
}

void amontillado_p18::animate() {
    if (!canShowImage) return;
    // Cleared before the fade so that later touches do not start it again; only the zoom's
    // callback sets it.
    canShowImage = false;
    if (image) image->runAction(EaseInOut::create(FadeIn::create(2), 2));
}
