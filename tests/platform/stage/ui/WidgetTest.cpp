/*
 * Drives widgets through the harness with simulated touches and checks who hears them, then checks
 * cloning, stacking and loading from a scene file. Touch listeners append words to a shared
 * journal, which the tests compare in order, so a test clears it before starting a new round. The
 * fixture's button has no parent until a test adds it, and a touch test must put it under the
 * running scene before touching it.
 */
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ClippingNode.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"
#include "stage/ui/Button.h"
#include "stage/ui/ImageView.h"
#include "stage/ui/Layout.h"
#include "stage/ui/ObjectFactory.h"
#include "stage/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace stage;
using stage::testing::Harness;
using Type = Widget::TouchEventType;

namespace {

// The words are this test's own and are what the journals are compared with, so changing one here
// breaks the expectations. The last return covers values outside the four cases.
const char* typeName(Type t) {
    switch (t) {
    case Type::BEGAN:
        return "began";
    case Type::MOVED:
        return "moved";
    case Type::ENDED:
        return "ended";
    case Type::CANCELED:
        return "cancelled";
    }
    return "?";
}

// A layout that takes a descendant's touch over once it moves far, as a scroll view does.
class TestScroller : public Layout {
public:
    static TestScroller* create() { return createRef<TestScroller>(); }
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override {
        heard.push_back(typeName(event));
        // Distance is measured from where the press began, not from the last move, and must exceed
        // 20. Dropping the highlight is what turns the later release into a cancel.
        if (event == TouchEventType::MOVED &&
            touch->getLocation().distance(sender->getTouchBeganPosition()) > 20)
            sender->setHighlighted(false);
        Layout::interceptTouchEvent(event, sender, touch);
    }
    std::vector<std::string> heard;
};

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<Harness>();
        scene = Scene::create();
        harness->runScene(scene);
        button = Button::create();
        button->setContentSize(Size(100, 50));
        button->setPosition(Vec2(200, 200)); // centred: covers 150..250 x 175..225
        button->addTouchEventListener(
            [this](Ref*, Type t) { journal.push_back(std::string("button:") + typeName(t)); });
    }
    // Members are destroyed in reverse order, which would take the journal away before the
    // harness. Resetting here ends the harness while everything the listeners write to still
    // exists.
    void TearDown() override { harness.reset(); }

    // A listener on the parent that records the touches it hears.
    void listenOn(Node* node) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            // Nothing checks the position and later phases have no handler, so a touch that gets
            // here adds this one entry wherever it lies.
            journal.push_back("parent:began");
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }

    std::unique_ptr<Harness> harness;
    Scene* scene = nullptr;
    Button* button = nullptr;
    std::vector<std::string> journal;
};

} // namespace

TEST_F(Widgets, ButtonReportsEndedInsideAndCancelledWhenReleasedOutside) {
    scene->addChild(button);
    harness->drag(Vec2(200, 200), Vec2(210, 205), 2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"button:began", "button:moved", "button:moved", "button:ended"}));
    journal.clear();
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    // Ends well outside 150..250 x 175..225, so the release cancels the press instead of
    // completing it.
    harness->drag(Vec2(200, 200), Vec2(400, 400), 2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"button:began", "button:moved", "button:moved", "button:cancelled"}));
    EXPECT_FALSE(button->isHighlighted());
    harness->tap(Vec2(200, 200));
    // The click listener was there for both the cancelled drag and the tap, so a count of 1 shows
    // that the drag made no click.
    EXPECT_EQ(clicks, 1);
    // A touch that the system cancels is reported cancelled.
    journal.clear();
    harness->touchDown(1, Vec2(200, 200));
    harness->step();
    harness->touchCancel(1, Vec2(200, 200));
    harness->step();
    EXPECT_EQ(journal, (std::vector<std::string>{"button:began", "button:cancelled"}));
}

TEST_F(Widgets, ButtonSwallowsTouchesThatBeginOnIt) {
    Node* parent = Node::create();
    parent->addChild(button);
    scene->addChild(parent);
    listenOn(parent);
    harness->tap(Vec2(200, 200));
    EXPECT_EQ(journal, (std::vector<std::string>{"button:began", "button:ended"}));
    journal.clear();
    harness->tap(Vec2(20, 20)); // outside the button
    EXPECT_EQ(journal, (std::vector<std::string>{"parent:began"}));
    journal.clear();
    button->setSwallowTouches(false);
    harness->tap(Vec2(200, 200));
    // The button sits below the parent in the tree and hears the touch first; not swallowing it
    // lets the parent hear the same touch before the release.
    EXPECT_EQ(journal, (std::vector<std::string>{"button:began", "parent:began", "button:ended"}));
}

TEST_F(Widgets, HiddenDisabledOrClippedButtonsTakeNoTouch) {
    Layout* clip = Layout::create();
    clip->setContentSize(Size(180, 400)); // ends at x = 180, inside the button's left part
    clip->addChild(button);
    scene->addChild(clip);
    harness->tap(Vec2(170, 200));
    // A baseline with clipping off: one tap makes two entries, began and ended.
    EXPECT_EQ(journal.size(), 2u);
    clip->setClippingEnabled(true);
    journal.clear();
    harness->tap(Vec2(170, 200)); // still inside the clip
    harness->tap(Vec2(240, 200)); // on the button, outside the clip
    // Two taps but one pair of entries: 170 is inside both rectangles, while 240 is on the button
    // yet beyond the clip's edge at 180.
    EXPECT_EQ(journal, (std::vector<std::string>{"button:began", "button:ended"}));
    // Clipping goes off again, and below each state is restored before the next is tried, so each
    // of the three taps has just one reason to fail.
    clip->setClippingEnabled(false);
    journal.clear();
    clip->setVisible(false);
    harness->tap(Vec2(200, 200));
    clip->setVisible(true);
    clip->setEnabled(false);
    harness->tap(Vec2(200, 200));
    clip->setEnabled(true);
    button->setEnabled(false);
    harness->tap(Vec2(200, 200));
    EXPECT_TRUE(journal.empty());
}

TEST_F(Widgets, AClippingNodeAncestorLimitsTheHitToItsStencil) {
    ClippingNode* clipper = ClippingNode::create();
    Node* stencil = Node::create();
    stencil->setContentSize(Size(180, 400)); // the button's left part only
    clipper->setStencil(stencil);
    clipper->addChild(button);
    scene->addChild(clipper);
    // x = 240 is on the button, which reaches to 250, but past the stencil's edge at 180.
    harness->tap(Vec2(240, 200));
    EXPECT_TRUE(journal.empty());
    harness->tap(Vec2(170, 200));
    EXPECT_EQ(journal, (std::vector<std::string>{"button:began", "button:ended"}));
}

TEST_F(Widgets, AnInterceptingAncestorHearsTheTouchAndCanCancelIt) {
    TestScroller* scroller = TestScroller::create();
    scroller->setContentSize(Size(600, 600));
    Layout* cell = Layout::create(); // touch off: still passes events up
    cell->setContentSize(Size(400, 400));
    cell->addChild(button);
    scroller->addChild(cell);
    scene->addChild(scroller);

    harness->drag(Vec2(200, 200), Vec2(205, 200), 1); // a short move leaves the press to the button
    EXPECT_EQ(journal.back(), "button:ended");
    EXPECT_EQ(scroller->heard, (std::vector<std::string>{"began", "moved", "ended"}));
    journal.clear();
    harness->drag(Vec2(200, 200), Vec2(240, 200), 4); // a long one is taken over, still on the button
    // The drag ends 40 away, past the scroller's 20, but x = 240 is short of the button's edge at
    // 250. So the cancel comes from the lost highlight, not from leaving the button.
    EXPECT_EQ(journal.back(), "button:cancelled");
    EXPECT_EQ(button->getTouchBeganPosition(), Vec2(200, 200));

    // Emptied first, since it still holds the words from both drags.
    scroller->heard.clear();
    button->setPropagateTouchEvents(false);
    harness->tap(Vec2(200, 200));
    EXPECT_TRUE(scroller->heard.empty());
}

TEST_F(Widgets, ButtonWithAMissingPictureHasNoSizeUntilAnotherIsLoaded) {
    FileUtils::getInstance()->setDefaultResourceRootPath(Harness::sourceDir() +
                                                         "/tests/platform/stage/loader/fixtures/");
    Button* thumbnail = Button::create("pictures/absent.png");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->getContentSize(), Size::ZERO);
    thumbnail->setPosition(Vec2(200, 200));
    thumbnail->addTouchEventListener([this](Ref*, Type t) { journal.push_back(typeName(t)); });
    scene->addChild(thumbnail);
    harness->tap(Vec2(200, 200));
    // With no size there is no area to hit, even for a touch exactly on its position.
    EXPECT_TRUE(journal.empty());
    // The fallback picture gives it its size and makes it pressable.
    thumbnail->loadTextureNormal("pictures/blue.png");
    EXPECT_EQ(thumbnail->getContentSize(), Size(8, 6));
    // Centred at (200, 200), the 8 x 6 picture covers 196..204 x 197..203, so the same tap now
    // hits.
    harness->tap(Vec2(200, 200));
    EXPECT_EQ(journal, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Widgets, ButtonZoomsWhilePressedUnlessZoomIsZero) {
    scene->addChild(button);
    harness->touchDown(1, Vec2(200, 200));
    harness->step();
    EXPECT_TRUE(button->isHighlighted());
    // A pressed button grows by its zoom scale, here still at its default; zero further down
    // leaves it at 1.0.
    EXPECT_FLOAT_EQ(button->getRendererScale(), 1.1f);
    harness->touchUp(1, Vec2(200, 200));
    harness->step();
    EXPECT_FLOAT_EQ(button->getRendererScale(), 1.0f);
    button->setZoomScale(0);
    harness->touchDown(1, Vec2(200, 200));
    harness->step();
    EXPECT_FLOAT_EQ(button->getRendererScale(), 1.0f);
    harness->touchUp(1, Vec2(200, 200));
    harness->step();
}

TEST_F(Widgets, CloneCopiesPropertiesAndWidgetChildren) {
    Layout* panel = Layout::create();
    panel->setName("panel");
    panel->setContentSize(Size(300, 200));
    panel->setLayoutType(Layout::Type::VERTICAL);
    panel->setClippingEnabled(true);
    NodeCustomProperty::attach(panel, "chapterImage");
    button->setTitleText("Go");
    button->setTitleColor(Color3B(1, 2, 3));
    panel->addChild(button);
    panel->addChild(Text::create("Who?", 24));
    panel->addChild(Node::create()); // not a widget: not cloned

    Widget* copy = panel->clone();
    auto* layout = dynamic_cast<Layout*>(copy);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getName(), "panel");
    EXPECT_EQ(layout->getContentSize(), Size(300, 200));
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(NodeCustomProperty::getCustomProperty(layout), "chapterImage");
    // Three children went in and two come out, in the order they were added, which lets the test
    // pick them by index.
    ASSERT_EQ(layout->getChildrenCount(), 2u);
    auto* b = dynamic_cast<Button*>(layout->getChildren()[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTitleText(), "Go");
    EXPECT_EQ(b->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_EQ(b->getContentSize(), Size(100, 50));
    EXPECT_TRUE(b->isTouchEnabled());
    auto* t = dynamic_cast<Text*>(layout->getChildren()[1]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getString(), "Who?");
    EXPECT_EQ(copy->getDescription(), "Layout");
}

TEST_F(Widgets, VerticalAndHorizontalLayoutsStackTheirChildren) {
    Layout* column = Layout::create();
    column->setContentSize(Size(100, 300));
    column->setLayoutType(Layout::Type::VERTICAL);
    Widget* a = Widget::create();
    a->setContentSize(Size(50, 100));
    Widget* b = Widget::create();
    b->setContentSize(Size(50, 40));
    column->addChild(a);
    column->addChild(b);
    // Called directly because the column is in no scene, and no frame is stepped here that could
    // lay it out.
    column->doLayout();
    // The column fills from its top edge: the first centre is at 300 - 100 / 2 = 250, and half the
    // width of 50 puts it 25 from the left.
    EXPECT_EQ(a->getPosition(), Vec2(25, 250)); // widgets are centred on their position
    // The second starts under the first: 300 - 100 - 40 / 2 = 180.
    EXPECT_EQ(b->getPosition(), Vec2(25, 180));
    column->setLayoutType(Layout::Type::HORIZONTAL);
    column->doLayout();
    EXPECT_EQ(a->getPosition(), Vec2(25, 250));
    // A row runs from the left along the top edge: 50 + 50 / 2 = 75 across and 300 - 40 / 2 = 280
    // up. The first widget does not move, since both arrangements start in the same corner.
    EXPECT_EQ(b->getPosition(), Vec2(75, 280));
    EXPECT_FALSE(column->isLayoutDirty());
}

TEST_F(Widgets, SceneFileBuildsWidgetsAndFactoryClasses) {
    FileUtils::getInstance()->setDefaultResourceRootPath(Harness::sourceDir() +
                                                         "/tests/platform/stage/loader/fixtures/");
    int made = 0;
    // Registering stores the function only: nothing is made until a scene names the class.
    ObjectFactory::getInstance()->registerType("TestScroller", [&made]() -> Ref* {
        ++made;
        return TestScroller::create();
    });
    EXPECT_EQ(made, 0);
    // The root of this file is itself the layout, and the other widgets are looked up in it by
    // name.
    Node* root = SceneLoader::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);
    auto* panel = dynamic_cast<Layout*>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_EQ(panel->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 100);
    auto* ok = panel->getChildByName<Button>("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getTitleColor(), Color3B(255, 0, 0));
    EXPECT_EQ(ok->getTitleFontSize(), 18.0f);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ok->getZoomScale(), 0.0f);
    EXPECT_EQ(ok->getContentSize(), Size(100, 50));
    auto* question = panel->getChildByName<Text>("question");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getString(), "Who?");
    EXPECT_EQ(question->getTextColor(), Color4B(1, 2, 3, 255));
    // A text loaded from a file must still take a new string afterwards.
    question->setString("Why?");
    EXPECT_EQ(question->getString(), "Why?");
    auto* picture = panel->getChildByName<ImageView>("picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isTouchEnabled());
    auto* scroller = panel->getChildByName<TestScroller>("scroller");
    ASSERT_NE(scroller, nullptr);
    // One call for the one scroller looked up, so the loader made no spare instance along the way.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(scroller->getContentSize(), Size(50, 50));
    EXPECT_TRUE(scroller->isUpdateScheduled());
}
