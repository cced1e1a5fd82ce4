// The cover's lighting on the demo book: the cover's first page lights its background, brighter in
// the middle than the picture itself, and leaves no shader complaint in the log.

#include "LightTestSupport.h"
#include "Managers/ORVManager.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Image.h"
#include "stage/testing/GLHarness.h"

using stage::Color3B;
using stage::Vec2;

namespace {

// Mean brightness of a square of the frame around a point of the design space.
double brightness(stage::testing::GLHarness& h, Vec2 at, int side = 40) {
    double sum = 0;
    for (int dy = -side / 2; dy < side / 2; dy += 4)
        for (int dx = -side / 2; dx < side / 2; dx += 4) {
            const stage::Color4B c = h.pixelAt(at + Vec2(static_cast<float>(dx), static_cast<float>(dy)));
            sum += c.r + c.g + c.b;
        }
    return sum / ((side / 4) * (side / 4));
}

// The same square of the picture itself, unlit (the picture fills the 1536 x 2048 design space).
double brightness(const stage::Image& picture, Vec2 at, int side = 40) {
    double sum = 0;
    for (int dy = -side / 2; dy < side / 2; dy += 4)
        for (int dx = -side / 2; dx < side / 2; dx += 4) {
            const uint32_t c = picture.getPixel(static_cast<int>(at.x) + dx,
                                                picture.getHeight() - 1 - (static_cast<int>(at.y) + dy));
            sum += (c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff);
        }
    return sum / ((side / 4) * (side / 4));
}

TEST(LightInBook, CoverBackgroundLitLikeTheCoverPage) {
    stage::Random::seed(11);
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true, .frame = stage::Size(384, 512)});
    auto* gl = dynamic_cast<stage::testing::GLHarness*>(&book.harness());
    ASSERT_TRUE(gl && gl->hasGL());
    ORVManager* m = book.manager();
    ASSERT_NE(m, nullptr);
    if (book.position() != "cover 1") {
        m->turnToPage(1, 1, 0);
        ASSERT_TRUE(book.waitForPage());
    }
    ASSERT_EQ(book.position(), "cover 1");
    auto* background = dynamic_cast<stage::Sprite*>(m->currentPageNode->getChildByName("background"));
    ASSERT_NE(background, nullptr);
    // The page lights its background itself.
    ASSERT_NE(background->getProgramState(), nullptr);

    const stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    // Plain parts of the picture (no shapes, no lettering): near the middle and towards the corners.
    const Vec2 middle(visible.width * 0.5f, visible.height * 0.4f);
    const Vec2 corners[] = {{visible.width * 0.08f, visible.height * 0.34f},
                            {visible.width * 0.92f, visible.height * 0.34f},
                            {visible.width * 0.08f, visible.height * 0.83f},
                            {visible.width * 0.94f, visible.height * 0.68f}};
    // Past the book's first fade from black.
    book.harness().stepSeconds(5);
    stage::Image picture;
    ASSERT_TRUE(picture.initWithImageFile(
        stage::FileUtils::getInstance()->fullPathForFilename("ORV/assets/ipad/cover/p1/background.png")));
    const double unlitMiddle = brightness(picture, middle);

    const double litMiddle = brightness(*gl, middle);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const double corner = brightness(*gl, corners[i]);
        EXPECT_GT(litMiddle, corner);
        // The light, not the picture, makes the difference.
        EXPECT_GT(litMiddle / unlitMiddle, corner / brightness(picture, corners[i]) * 1.2);
    }
    for (const std::string& line : book.logs().lines()) {
        EXPECT_EQ(line.find("Program:"), std::string::npos) << line;
        EXPECT_EQ(line.find("shader"), std::string::npos) << line;
        EXPECT_EQ(line.find("normal map"), std::string::npos) << line;
    }
}

} // namespace
