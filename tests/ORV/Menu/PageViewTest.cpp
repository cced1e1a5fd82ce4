// The book's page view, dragged by real touches on the simulated clock.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Menu/ORVPageView.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"
#include "stage/ui/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace stage;

namespace {
class ProbePageView : public ORVPageView {
public:
    static ProbePageView* create() { return createRef<ProbePageView>(); }
    float speed() const { return _autoScrollSpeed; }
    float distance() const { return _autoScrollDistance; }
    bool autoScrolling() const { return _autoScrolling; }
};

// A page view of `pages` pages filling a frame of the device's shape.
struct Pages {
    Pages(const Size& frame, int pages,
          ORVPageView::Direction direction = ORVPageView::Direction::HORIZONTAL) {
        options.frameSize = frame;
        harness = std::make_unique<stage::testing::Harness>(options);
        Scene* scene = Scene::create();
        view = ProbePageView::create();
        view->setDirection(direction);
        view->setContentSize(Size(500, 400));
        for (int i = 0; i < pages; ++i)
            view->addPage(view->createPage());
        view->addEventListener([this](Ref*, ORVPageView::EventType) { ++turnings; });
        scene->addChild(view);
        harness->runScene(scene);
    }
    Layout* page(int i) const { return view->getPage(i); }
    // Moves one finger through `points`, one a frame, and lifts it in the frame of the last one.
    void drag(const std::vector<Vec2>& points) {
        harness->touchDown(1, points.front());
        harness->step(1);
        for (std::size_t i = 1; i < points.size(); ++i) {
            harness->touchMove(1, points[i]);
            if (i + 1 < points.size()) harness->step(1);
        }
        harness->touchUp(1, points.back());
    }
    static std::vector<Vec2> line(Vec2 from, Vec2 to, int moves) {
        std::vector<Vec2> points;
        for (int i = 0; i <= moves; ++i)
            points.push_back(from.lerp(to, static_cast<float>(i) / static_cast<float>(moves)));
        return points;
    }

    stage::testing::HarnessOptions options;
    std::unique_ptr<stage::testing::Harness> harness;
    ProbePageView* view = nullptr;
    int turnings = 0;
};
} // namespace

TEST(ORVPageView, OverscrollIsThreeHundredPointsOnATabletAndHalfThatOnAPhone) {
    struct Case {
        Size frame;
        float margin;
    };
    for (const Case c : {Case{Size(1536, 2048), 300}, Case{Size(640, 1136), 150}}) {
        SCOPED_TRACE(c.margin);
        Pages p(c.frame, 3);
        EXPECT_EQ(ORVManager::existingInstance(), nullptr) << "the device kind came without a page manager";
        EXPECT_EQ(p.view->getCurPageIndex(), 0);
        // Rightwards from the first page, far beyond its left end.
        p.harness->touchDown(1, Vec2(10, 200));
        p.harness->step(1);
        for (float x = 40; x <= 490; x += 30) {
            p.harness->touchMove(1, Vec2(x, 200));
            p.harness->step(1);
        }
        EXPECT_FLOAT_EQ(p.page(0)->getPositionX(), c.margin);
        EXPECT_FLOAT_EQ(p.page(1)->getPositionX(), 500 + c.margin);
        p.harness->touchUp(1, Vec2(490, 200));
    }
    // A vertical view has none.
    Pages v(Size(1536, 2048), 2, ORVPageView::Direction::VERTICAL);
    v.drag(Pages::line(Vec2(200, 350), Vec2(200, 50), 10)); // downwards from the first page
    EXPECT_FLOAT_EQ(v.page(0)->getPositionY(), 0);
}

TEST(ORVPageView, AFlickGlidesWithItsSpeedAndAReleaseWithoutMovementDoesNot) {
    Pages p(Size(1536, 2048), 3);
    // 100 points leftwards in 100 ms: a speed of 1700 and a glide of at most 850 points.
    p.drag(Pages::line(Vec2(400, 200), Vec2(300, 200), 6));
    EXPECT_NEAR(p.view->speed(), 1700, 40);
    EXPECT_NEAR(p.view->distance(), -p.view->speed() / 2, 0.01f);
    EXPECT_TRUE(p.view->autoScrolling());

    // A release without any movement since the last one starts nothing.
    p.harness->stepSeconds(3);
    p.harness->touchDown(1, Vec2(250, 200));
    p.harness->step(1);
    p.harness->touchUp(1, Vec2(250, 200));
    p.harness->step(1);
    EXPECT_FALSE(p.view->autoScrolling());

    // A release in the millisecond the fling started: no glide (nor a speed without end).
    p.harness->touchDown(1, Vec2(250, 200));
    p.harness->step(1);
    p.harness->touchMove(1, Vec2(200, 200));
    p.harness->touchUp(1, Vec2(200, 200));
    EXPECT_FALSE(p.view->autoScrolling());
    EXPECT_TRUE(std::isfinite(p.view->speed()));
}

TEST(ORVPageView, AThresholdOfNothingIsReportedAndKept) {
    Pages p(Size(1536, 2048), 2);
    p.view->setCustomScrollThreshold(0);
    EXPECT_TRUE(p.harness->logs().contains("Assert failed: Invalid threshold!"));
    EXPECT_TRUE(p.view->isUsingCustomScrollThreshold());
    EXPECT_EQ(p.view->getCustomScrollThreshold(), 0);
}

TEST(ORVPageView, ScrollToPageEndsExactlyOnItsPageWithOneTurning) {
    Pages p(Size(1536, 2048), 3);
    p.harness->step(1); // the layout pass places the pages
    ASSERT_FLOAT_EQ(p.page(1)->getPositionX(), 500);
    p.view->scrollToPage(1);
    EXPECT_FLOAT_EQ(p.view->distance(), -500);
    EXPECT_FLOAT_EQ(p.view->speed(), 2500);
    p.harness->stepSeconds(2);
    EXPECT_EQ(p.page(1)->getPositionX(), 0);
    EXPECT_EQ(p.view->getCurPageIndex(), 1);
    EXPECT_EQ(p.turnings, 1);
}

TEST(ORVPageView, AVerticalReleaseSnapsByHalfTheHeight) {
    struct Case {
        float up;      // points the finger moves the pages up
        int startPage; // the page shown first
        int page;      // the page it settles on
    };
    const Case cases[] = {
        {250, 0, 1}, // past half of 400: the next page
        {150, 0, 0}, // short of it: back to the same page
        {250, 1, 1}, // the last page cannot be pushed up: it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        Pages p(Size(1536, 2048), 2, ORVPageView::Direction::VERTICAL);
        p.view->setCurPageIndex(c.startPage);
        p.harness->step(1);
        p.drag(Pages::line(Vec2(200, 50), Vec2(200, 50 + c.up), 10));
        p.harness->stepSeconds(2);
        EXPECT_EQ(p.view->getCurPageIndex(), c.page);
        EXPECT_NEAR(p.page(c.page)->getPositionY(), 0, 0.01f);
    }
}

TEST(ORVPageView, BothWidgetsAreKnownByNameOnceTheBookHasStarted) {
    orvtest::BookHarness book;
    for (const char* name : {"ORVScrollView", "ORVPageView"}) {
        EXPECT_TRUE(stage::ObjectFactory::getInstance()->hasType(name)) << name;
        EXPECT_TRUE(stage::SceneLoader::canBuildClass(name)) << name;
    }
    EXPECT_NE(dynamic_cast<ORVPageView*>(stage::ObjectFactory::getInstance()->createObject("ORVPageView")),
              nullptr);
}
