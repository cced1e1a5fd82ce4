// Amontillado's pages 15 and 18 through the page manager and the demo book's scenes: the light
// that travels with the walker and the zoom onto the chained Fortunato, on both devices.

#include "Book/amontillado/View_amontillado_P15_characters.h"
#include "Book/amontillado/amontillado_p15.h"
#include "Book/amontillado/amontillado_p18.h"
#include "Ending.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Utils/ORVParallax2.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

using orvtest::Story;
using stage::Vec2;

TEST(AmontilladoP15, TheFlickeringLightTravelsWithFortunatoAndTheWalkIsHeardOnce) {
    for (const auto& [device, number] : {std::pair{"ipad", 15}, std::pair{"iphone", 17}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p15>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->fortunatoSpine, nullptr);
        ASSERT_NE(page->light, nullptr);
        ASSERT_NE(page->light->getCracklingLight(), nullptr);
        // The sound is already counted once when the page is shown; the same count after 6 s shows
        // that it is not restarted.
        EXPECT_EQ(story.plays("fx_amontillado_p15_personajes-caminan"), 1);

        const float start = page->fortunatoSpine->getPositionX();
        // The lambda runs once for each of the 360 samples. It therefore also checks all along the
        // walk that the light has Fortunato's x and stays at a quarter of the screen's height.
        const orvtest::FlickerSeen seen = orvtest::watchFlicker(story, 6 * 60, [&] {
            EXPECT_EQ(page->light->getLightPos(),
                      Vec2(page->fortunatoSpine->getPositionX(), story.visible().height / 4));
            return std::pair{page->light->getBrightness(), page->light->getCracklingLight()->getPeriod()};
        });
        // Without this the position check could pass with both standing still.
        EXPECT_GT(page->fortunatoSpine->getPositionX(), start + 50) << "he walks, the light with him";
        orvtest::expectFlicker(seen, 1.4f, 2.9f, 0.3f, 0.5f, 0.9f, 5);
        EXPECT_EQ(story.plays("fx_amontillado_p15_personajes-caminan"), 1);
    }
}

TEST(AmontilladoP18, TheZoomEndsAtTheDevicesScaleThenTheTextAndTheFirstTapBringTheImage) {
    // The scale is the one at which the zoom has to end: 1 on the tablet and 0.56 on the phone.
    for (const auto& [device, number, scale] :
         {std::tuple{"ipad", 18, 1.0f}, std::tuple{"iphone", 21, 0.56f}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p18>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->image, nullptr);
        ASSERT_NE(page->text, nullptr);
        stage::Node* background = story.node("parallaxContainer/background");
        stage::Node* arc = story.node("parallaxContainer/arc");
        // The path finds the layers only while they are still children of the container. Otherwise
        // both are looked up in the parallax's own node.
        if (!background) {
            // The parallax takes its layers into a node of its own.
            auto* parallax = story.node<ORVParallax2>("parallaxContainer");
            ASSERT_NE(parallax, nullptr);
            background = parallax->parallaxNode->getChildByName("background");
            arc = parallax->parallaxNode->getChildByName("arc");
        }
        ASSERT_NE(background, nullptr);
        ASSERT_NE(arc, nullptr);
        // A start value equal to the end value would make the scale check below meaningless.
        EXPECT_NE(background->getScale(), scale) << "the zoom starts elsewhere";
        EXPECT_EQ(page->text->getOpacity(), 0);
        EXPECT_EQ(page->image->getOpacity(), 0);

        // Taps during the zoom are neither acted on nor kept for later.
        story.seconds(1);
        story.tap(Vec2(100, 100));
        story.seconds(1.5);
        story.tap(Vec2(100, 100));
        story.seconds(0.6);
        EXPECT_TRUE(page->canShowImage);
        EXPECT_FLOAT_EQ(background->getScale(), scale);
        EXPECT_FLOAT_EQ(arc->getScale(), scale);
        EXPECT_EQ(page->image->getOpacity(), 0);
        // At 5.1 s the text is complete, while the image is still waiting for a tap.
        story.seconds(2);
        EXPECT_EQ(page->text->getOpacity(), 255) << "the text fades in after the zoom";
        EXPECT_EQ(page->image->getOpacity(), 0);

        // The first tap after the zoom: the image fades in over 2 s, once.
        story.tap(Vec2(100, 100));
        EXPECT_FALSE(page->canShowImage);
        // Halfway through the 2 s fade the opacity has to lie strictly between its ends, which
        // rules out a jump. The next wait goes to 2.1 s, just past the end.
        story.seconds(1);
        EXPECT_GT(page->image->getOpacity(), 0);
        EXPECT_LT(page->image->getOpacity(), 255);
        story.seconds(1.1);
        EXPECT_EQ(page->image->getOpacity(), 255);
        ASSERT_FALSE(page->dialogs.empty());
        // The displayed opacity includes that of the parents, so this checks what is seen and not
        // just the dialog's own value.
        EXPECT_EQ(page->dialogs.front()->getDisplayedOpacity(), 255) << "dialog 1 comes with the image";
    }
}
