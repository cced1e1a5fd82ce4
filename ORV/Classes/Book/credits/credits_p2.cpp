/*
 * Sets up the bookshop scene of the credits: the parallax inside the mask, its dimmed candles and
 * lamps, and the link buttons. The parallax is reached through the mask's clipping node, and its
 * layers through parallaxNode once initWithRatios has run; candles and lights are sought among
 * those layers. The buttons hang on the background instead, so they are wired even when there is
 * no parallax.
 */
#include "Book/credits/credits_p2.h"

#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "SharedConstants.h"
#include "Utils/ORVAppsLinks.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "Utils/ORVParallax2.h"
#include "stage/core/Application.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"
#include "stage/ui/Button.h"

#include <functional>

using namespace stage;

void credits_p2::registerReaders() {
    ORVReaders::add<ORVParallax2, ORVMask>();
}

void credits_p2::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    auto* mask = find<ORVMask>(background, "maskContainer");
    auto* parallax = find<ORVParallax2>(mask ? mask->clippingNode : nullptr, "parallaxContainer");
    if (parallax) {
        parallax->initWithRatios({Vec2(4, 1.5f), Vec2(2, 0.5f)}, 16, -16, 40, -40, true, false, 0.07f, 0.5f,
                                 true);
        Node* layers = parallax->parallaxNode;
        for (const char* candle : {"wend/candle1", "wend/candle2"})
            if (auto* flame = find<ParticleSystem>(layers, candle)) {
                // All four channels are halved, alpha too: a start colour of (1, 0.6, 0.2, 1)
                // becomes (0.5, 0.3, 0.1, 0.5).
                const Color4F c = flame->getStartColor();
                flame->setStartColor(Color4F(c.r / 2, c.g / 2, c.b / 2, c.a / 2));
            }
        setLights(layers);
    }

    // Each link is read when its button is pressed, in the language of that moment.
    const std::pair<const char*, std::function<std::string()>> links[] = {
        {"wend1", [] { return ORVAppsLinks::getLink("zandu1"); }},
        {"wend2", [] { return ORVAppsLinks::getLink("zandu2"); }},
        {"tw", [] { return sharedConstants.twitterLink; }},
        {"fb", [] { return sharedConstants.facebookLink; }},
        {"pi", [] { return sharedConstants.pinterestLink; }},
        {"tb",
         [this] {
             // Spanish gets its own blog link; any other language, or a manager without a model,
             // gets the English one.
             return manager->model && manager->model->getLanguage() == "es" ? sharedConstants.newsBlogLinkEs
                                                                            : sharedConstants.newsBlogLinkEn;
         }},
    };
    for (const auto& [name, link] : links)
        if (auto* button = find<Button>(background, name))
            button->addTouchEventListener([this, link = link](Ref*, Widget::TouchEventType type) {
                // On the press, before the finger lifts.
                if (type == Widget::TouchEventType::BEGAN) openLink(link());
            });

    // Off the iPad the text moves into the background's holder and takes its position from there.
    // On the iPad, or without a holder, it stays where it was.
    if (!manager->isIpad() && text)
        if (Node* holder = find(background, "textPH")) {
            text->removeFromParent();
            holder->addChild(text);
        }
}

void credits_p2::openLink(const std::string& link) {
    Application::openURL(link);
}

void credits_p2::setLights(Node* parallaxNode) {
    ORVLighting::centredLamp({"bookStore", "wend"}, 1200, {0.07f, 0.12f, 0.5f, 0.8f})
        .apply(parallaxNode, this, lookup);
}
