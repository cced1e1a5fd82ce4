// The two menu scene files of the demo book, read through the scene loader: every node the menu
// looks up is there, of the kind it expects, where the menu expects it.

#include "Menu/ORVMenuStudio.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Sprite.h"
#include "stage/testing/Harness.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/Text.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {
// Finds a direct child and casts it, noting a failure when it is missing or of another class. It
// returns null in both cases, and a null parent counts as a missing node, so the caller has to
// test the result before using it. ASSERT cannot be used here, as it needs a function that returns
// void.
template <class T> T* child(Node* parent, const std::string& name) {
    Node* node = parent ? parent->getChildByName(name) : nullptr;
    EXPECT_NE(node, nullptr) << "no node '" << name << "'";
    T* typed = dynamic_cast<T*>(node);
    // A missing node has already been reported above; letting it pass here avoids a second message
    // for the same cause.
    EXPECT_TRUE(!node || typed) << "'" << name << "' is of another kind";
    return typed;
}
} // namespace

TEST(MenuScenes, BothDevicesHoldWhatTheMenuLooksUp) {
    struct Case {
        std::string device;
        // Expected sizes of the scene's root, of the sliding panel and of the strip for the
        // thumbnails.
        Size root, holder, placeholder;
        bool frameSprite; // the tablet's highlight picture; the phone draws its frame
    };
    const Case cases[] = {
        {"ipad", Size(1536, 2048), Size(1536, 1100), Size(1536, 300), true},
        {"iphone", Size(640, 1136), Size(640, 720), Size(640, 200), false},
    };
    stage::testing::HarnessOptions options;
    options.resourceRoot = ORV_BOOK_DIR;
    stage::testing::Harness h(options);
    // Has to come before the first createNode, since the test demands a root of the menu's own
    // class and not a plain node.
    SceneLoader::registerReader("ORVMenuStudioReader", &ORVMenuStudioReader::getInstance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Node* root = SceneLoader::createNode("ORV/ui/menu/menu_" + c.device + ".csb");
        // A null root fails here as well, because the cast of null gives null. The ASSERT ends the
        // whole test, so the second device is not looked at after this.
        ASSERT_NE(dynamic_cast<ORVMenuStudio*>(root), nullptr);
        EXPECT_EQ(root->getContentSize(), c.root);

        // The first child is the panel, one own height below where it opens.
        ASSERT_FALSE(root->getChildren().empty());
        // The position in the list matters as well as the name: the panel must come before the
        // configuration nodes.
        Node* holder = root->getChildren().front();
        EXPECT_EQ(holder->getName(), "pageHolder");
        EXPECT_EQ(holder->getAnchorPoint(), Vec2::ZERO);
        EXPECT_EQ(holder->getContentSize(), c.holder);
        // With its anchor at the lower left corner, the tablet's panel of height 1100 stands at y
        // -1100. Its top edge is then at 0, just below the screen.
        EXPECT_EQ(holder->getPosition(), Vec2(0, -c.holder.height));

        child<Sprite>(holder, "background");
        for (const char* label : {"chapterLabel", "languageLabel", "musicLabel", "shareLabel", "contactLabel",
                                  "BSOLabel", "moreAppsLabel"})
            child<Text>(holder, label);
        // The test for null keeps a missing label from crashing the run; child() has reported it
        // by then.
        if (Text* on = child<Text>(holder, "musicOnLabel")) {
            EXPECT_EQ(on->getString(), "ON");
        }
        if (Text* off = child<Text>(holder, "musicOffLabel")) {
            EXPECT_EQ(off->getString(), "OFF");
        }
        for (const char* arrow : {"chapterLeftButton", "chapterRightButton"})
            if (Button* button = child<Button>(holder, arrow)) {
                // Both arrows must name a picture for their disabled state.
                EXPECT_FALSE(button->getDisabledFile().empty()) << arrow;
            }
        child<Button>(holder, "nextLanguageButton");
        // Asked for as a plain Node, so its class is left open and just its presence and size are
        // checked.
        if (Node* banner = child<Node>(holder, "bannerImageButton")) {
            EXPECT_EQ(banner->getContentSize(), Size(800, 240));
        }
        // The icon is looked up inside the close button, not in the panel.
        if (Sprite* close = child<Sprite>(holder, "closeMenuButton")) child<Sprite>(close, "closeIcon");
        if (Node* image = child<Node>(holder, "chapterImage")) {
            EXPECT_EQ(image->getContentSize(), Size(480, 320)) << "the chapter pictures' size";
            EXPECT_EQ(NodeCustomProperty::getCustomProperty(image), "");
        }
        if (Layout* strip = child<Layout>(holder, "scrollViewPlaceHolderLayout")) {
            EXPECT_EQ(strip->getContentSize(), c.placeholder);
            EXPECT_EQ(strip->getPositionX(), 0) << "the strip starts at the screen's left edge";
            EXPECT_EQ(strip->getAnchorPoint(), Vec2::ZERO);
        }
        // The devices mark a choice differently: the tablet has the highlight sprite, the phone a
        // toggle whose first child is the knob. Each must also lack the other's node.
        if (c.device == "ipad") {
            child<Sprite>(holder, "selectedMenuItemSprite");
            EXPECT_EQ(holder->getChildByName("toggleMusicSprite"), nullptr);
        } else if (Sprite* toggle = child<Sprite>(holder, "toggleMusicSprite")) {
            ASSERT_FALSE(toggle->getChildren().empty());
            EXPECT_EQ(toggle->getChildren().front()->getName(), "knob");
            EXPECT_EQ(holder->getChildByName("selectedMenuItemSprite"), nullptr);
        }

        // Configuration after the panel: hidden, with colours other than the menu's defaults.
        const std::pair<const char*, Color4B> colours[] = {
            {"selectedMenuItemColorLabel", Color4B(0, 0, 255, 255)},
            {"unselectedMenuItemColorLabel", Color4B(128, 128, 128, 255)},
            {"selectedThumbnailColorLabel", Color4B(0, 255, 0, 255)},
        };
        // These nodes hang from the root, not the panel. A label in the fallback colour would not
        // show whether the menu had read it, so the colours have to differ.
        for (const auto& [name, fallback] : colours)
            if (Text* label = child<Text>(root, name)) {
                EXPECT_FALSE(label->isVisible()) << name;
                EXPECT_NE(label->getTextColor(), fallback) << name;
            }
        child<Node>(root, "spaceBetweenMusicAndToggle");
        // Looked up without child(), because on the phone a null result is the right one and must
        // not be reported.
        Node* frame = root->getChildByName("selectedThumbnailBackgroundSprite");
        EXPECT_EQ(frame != nullptr, c.frameSprite);
        if (auto* sprite = dynamic_cast<Sprite*>(frame)) {
            // For a thumbnail of 192 x 256, the size used in the generator test's manifest, this
            // leaves 8 on every side: 192 + 16 = 208 and 256 + 16 = 272.
            EXPECT_EQ(sprite->getContentSize(), Size(208, 272)) << "one thumbnail and two margins";
            EXPECT_FALSE(sprite->isVisible());
        }
    }
}
