// What the open menu draws: the blurred backdrop over the page and the highlight behind the chosen
// thumbnail.

#include "MenuFixture.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/render/Image.h"
#include "stage/testing/GLHarness.h"

using namespace stage;
using namespace orvtest;

namespace {
stage::testing::GLHarness& gl(BookHarness& book) {
    return static_cast<stage::testing::GLHarness&>(book.harness());
}

// Takes away the black cover the first page of a run fades from.
void uncover(BookHarness& book) {
    if (Node* black = book.manager()->getCurrentScene()->getChildByName("black")) black->removeFromParent();
}

int indexIn(const Node* parent, const Node* child) {
    const auto& children = parent->getChildren();
    return static_cast<int>(std::find(children.begin(), children.end(), child) - children.begin());
}
} // namespace

TEST(ORVMenuPixels, TheBackdropIsAnUprightBlurOfThePageBehindTheControlsAndTheMenu) {
    BookHarness book(BookOptions{.gl = true, .frame = Size(192, 256)});
    if (!gl(book).hasGL()) GTEST_SKIP() << "no EGL display";
    uncover(book);
    ORVManager* m = book.manager();
    Node* page = m->currentPageNode;
    // The page in two colours: red above y 1600, blue below.
    DrawNode* colours = DrawNode::create();
    colours->drawSolidRect(Vec2(0, 0), Vec2(1536, 1600), Color4F(0, 0, 1, 1));
    colours->drawSolidRect(Vec2(0, 1600), Vec2(1536, 2048), Color4F(1, 0, 0, 1));
    page->addChild(colours, 500);

    ASSERT_TRUE(openMenu(book));
    book.step(1);
    Node* backdrop = page->getChildByName("blurImage");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getOpacity(), 255);
    for (Node* child : page->getChildren()) {
        if (child == backdrop) continue;
        EXPECT_GT(backdrop->getLocalZOrder(), child->getLocalZOrder());
    }
    // The page controls and the menu come after the page in the scene: they draw over the backdrop.
    Scene* scene = m->getCurrentScene();
    EXPECT_LT(indexIn(scene, page), indexIn(scene, m->pageControls));
    EXPECT_LT(indexIn(scene, m->pageControls), indexIn(scene, menu()));

    // Upright (red at the top) and blurred across the edge; the panel is the menu's own.
    const Color4B top = gl(book).pixelAt(Vec2(768, 1980));
    const Color4B low = gl(book).pixelAt(Vec2(768, 1250));
    const Color4B edge = gl(book).pixelAt(Vec2(768, 1600));
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(low.b, 200);
    EXPECT_LT(low.r, 60);
    EXPECT_GT(edge.r, 50);
    EXPECT_GT(edge.b, 50);
    const Color4B panel = gl(book).pixelAt(Vec2(60, 700));
    EXPECT_FALSE(panel.b > 200 && panel.r < 60 && panel.g < 60) << "the panel covers the page";

    ASSERT_TRUE(closeMenu(book));
    book.step(1);
    EXPECT_EQ(page->getChildByName("blurImage"), nullptr);
    const Color4B sharp = gl(book).pixelAt(Vec2(768, 1610));
    EXPECT_GT(sharp.r, 250);
    EXPECT_LT(sharp.b, 5);
}

TEST(ORVMenuPixels, WithoutTheBlurShaderTheMenuOpensWithoutABackdrop) {
    BookCopy copy(std::map<std::string, std::string>{{"TextureBlur.fsh", ""}});
    BookHarness book(BookOptions{.resourceRoot = copy.path()});
    ASSERT_TRUE(openMenu(book));
    EXPECT_FALSE(menu()->blurSprite);
    EXPECT_EQ(book.manager()->currentPageNode->getChildByName("blurImage"), nullptr);
    ASSERT_TRUE(closeMenu(book));
}

TEST(ORVMenuPixels, TheHighlightLiesAroundItsThumbnailNotOverIt) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        // The book runs on a small frame; the chosen thumbnail is drawn on its own, enlarged.
        const Size frame = device == "ipad" ? Size(150, 200) : Size(150, 267);
        BookHarness book(BookOptions{.device = device, .gl = true, .frame = frame});
        ASSERT_EQ(book.manager()->model->getDevice(), device);
        if (!gl(book).hasGL()) GTEST_SKIP() << "no EGL display";
        ASSERT_TRUE(openMenu(book));
        Button* chosen = thumbnail(1);
        ASSERT_NE(chosen, nullptr);
        const Size size = chosen->getContentSize();
        const float zoom = 3; // lens pixels per unit of the thumbnail
        const int w = static_cast<int>((size.width + 40) * zoom);
        const int h = static_cast<int>((size.height + 40) * zoom);
        auto draw = [&] {
            RefPtr<RenderTexture> lens(RenderTexture::create(w, h));
            const Vec2 place = chosen->getPosition();
            const float scale = chosen->getScaleX();
            chosen->setPosition(Vec2(w / 2.0f, h / 2.0f));
            chosen->setScale(zoom);
            lens->beginWithClear(0, 0, 0, 1);
            lens->visitInto(chosen);
            lens->end();
            chosen->setPosition(place);
            chosen->setScale(scale);
            book.step(1);
            RefPtr<Image> image(lens->newImage());
            return std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen());
        };
        auto at = [&](const std::vector<uint8_t>& rgba, float localX) {
            const int x = static_cast<int>(20 * zoom + localX * zoom);
            const std::size_t i = (static_cast<std::size_t>(h / 2) * w + x) * 4;
            return Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
        };
        const std::vector<uint8_t> shown = draw();
        // Just inside the picture's left edge, and in the margin outside it.
        const Color4B inside = at(shown, 0.5f), margin = at(shown, -4);
        if (device == "iphone") {
            // The drawn frame, in the colour of the menu file.
            EXPECT_EQ(margin, Color4B(230, 180, 60, 255));
        }
        Node* highlight = menu()->selectedThumbnailBackgroundSprite.get();
        if (!highlight) highlight = menu()->selectedThumbnailFrame.get();
        ASSERT_NE(highlight, nullptr);
        highlight->setVisible(false);
        const std::vector<uint8_t> bare = draw();
        EXPECT_EQ(at(bare, 0.5f), inside) << "the picture lies over its highlight";
        EXPECT_NE(at(bare, -4), margin) << "the highlight shows around it";
        EXPECT_EQ(at(bare, -4), Color4B(0, 0, 0, 255));
    }
}
