/*
 * Shows the promotional pages of the demo book, the end of a volume and the page behind the
 * parental gate, and checks which links their touches open. Each test has its own BookRun, shows a
 * scene by its file and taps points in world coordinates, then reads the opened URLs or the page's
 * fields. The gate is a child of the page and lies over it, so it has to be closed before touches
 * reach the page's buttons. The last tests look at the gate itself: its questions, what closes it
 * and its size on a phone.
 */
#include "PageFixture.h"
#include "Pages/ORVEndOfVolume.h"
#include "Pages/ORVParentalControl.h"
#include "Pages/ORVSpam.h"
#include "SharedConstants.h"
#include "Utils/ORVAppsLinks.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Text.h"

#include <gtest/gtest.h>

using stage::Vec2;

namespace {
const std::string spamScene = "ORV/escenas/ipad/sketchbook/sketchbook_p15_ipad.csb";
const std::string endScene = "ORV/escenas/ipad/sketchbook/sketchbook_p16_ipad.csb";

// Counts the page's own text and any direct sprite child without a name, which is how a leftover
// text picture would show. A child that meets both conditions counts once.
int textSprites(const ORVTextPage* page) {
    int n = 0;
    for (const stage::Node* child : page->getChildren())
        if (child == page->text || (dynamic_cast<const stage::Sprite*>(child) && child->getName().empty()))
            ++n;
    return n;
}
} // namespace

TEST(ORVEndOfVolume, TheLowerHalfOpensTheAdvertisedAppEveryTime) {
    orvtest::BookRun run;
    auto* page = dynamic_cast<ORVEndOfVolume*>(run.show(endScene));
    ASSERT_NE(page, nullptr);
    const std::string link = ORVAppsLinks::getLink("zandu1");
    // Keeps the comparison below from passing on two empty strings.
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(page->link, link) << "the scene names the app by its first child";
    ASSERT_NE(page->text, nullptr);
    EXPECT_EQ(page->commonTextName, "endvolume");
    EXPECT_EQ(textSprites(page), 1) << "the shared text replaces the page text";

    // y grows upwards, so y 1800 lies in the upper half and opens nothing, while 300 and 500 lie
    // in the lower half and open the link once each.
    run.h.tap(Vec2(768, 1800));
    EXPECT_TRUE(run.h.openedURLs().empty());
    run.h.tap(Vec2(400, 300));
    run.h.tap(Vec2(900, 500));
    EXPECT_EQ(run.h.openedURLs(), (std::vector<std::string>{link, link}));
}

TEST(ORVEndOfVolume, TheCustomPropertyChoosesTheText) {
    orvtest::BookRun run;
    struct Case {
        std::string property;
        bool hasText;
        std::string commonName;
    };
    // "0" asks for no text at all, an empty property leaves the page its own text, and another
    // value is taken as the name of a shared text.
    for (const Case& c :
         std::vector<Case>{{"0", false, ""}, {"", true, ""}, {"endvolume", true, "endvolume"}}) {
        SCOPED_TRACE(c.property);
        stage::Scene* scene = run.manager()->loadSceneNamed(endScene);
        ASSERT_NE(scene, nullptr);
        auto* page = dynamic_cast<ORVEndOfVolume*>(run.manager()->currentPageNode);
        ASSERT_NE(page, nullptr);
        // Attached after loading but before the scene runs, so the property is in place when the
        // page enters and sets up its text.
        stage::NodeCustomProperty::attach(page, c.property);
        run.h.runScene(scene);
        EXPECT_EQ(page->text != nullptr, c.hasText);
        EXPECT_EQ(page->commonTextName, c.commonName);
        EXPECT_LE(textSprites(page), 1) << "never two text pictures";
    }
}

TEST(ORVSpam, ButtonsOpenTheirLinksOnceTheGateIsGone) {
    orvtest::BookRun run;
    // show only loads the scene file, so chapter and page are set by hand. The link checked at the
    // end of this test contains them.
    run.moveTo("sketchbook", 15);
    auto* page = dynamic_cast<ORVSpam*>(run.show(spamScene));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->review, nullptr);
    ASSERT_NE(page->subscribe, nullptr);
    ASSERT_NE(page->sponsor, nullptr);
    auto* gate = page->getChildByName<ORVParentalControl>("gate");
    ASSERT_NE(gate, nullptr);

    // The gate lies over the page: a touch on "review" inside its panel reaches nothing below.
    run.h.tap(Vec2(768, 1000));
    EXPECT_TRUE(run.h.openedURLs().empty());
    EXPECT_NE(gate->getParent(), nullptr);
    // Outside the panel it closes.
    run.h.tap(Vec2(100, 100));
    run.h.step();
    EXPECT_EQ(page->getChildByName("gate"), nullptr);

    // Touches after the gate reach the page and every listener behind it.
    int behind = 0;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    // Counts the touch and returns true in one expression, since the counter is above zero after
    // the first increment.
    listener->onTouchBegan = [&behind](stage::Touch*, stage::Event*) { return ++behind > 0; };
    stage::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    run.h.tap(Vec2(768, 1300));
    run.h.tap(Vec2(768, 1000));
    run.h.tap(Vec2(768, 700));
    run.h.tap(Vec2(100, 1500));
    // Four taps and four calls: the page lets through even the touches that hit its buttons. Only
    // three URLs follow, as the fourth tap meets no button.
    EXPECT_EQ(behind, 4);
    const ORVBookModel* book = run.manager()->model;
    EXPECT_EQ(
        run.h.openedURLs(),
        (std::vector<std::string>{ORVAppsLinks::getLink(book->getBookName()), sharedConstants.newsletterLink,
                                  book->getLanguage() == "es" ? sharedConstants.sponsorshipLinkEs
                                                              : sharedConstants.sponsorshipLinkEn}));
    // The app link names the book and the reader's place, here chapter sketchbook and page 15 as
    // set by moveTo.
    EXPECT_NE(run.h.openedURLs()[0].find("?pid=" + book->getBookName() + "_Ad&c=sketchbook_15"),
              std::string::npos);
    // The listener belongs to no node and its lambda refers to the local counter, so it must be
    // removed before the test returns.
    stage::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

namespace {
std::vector<stage::Button*> answerButtons(ORVParentalControl* gate) {
    std::vector<stage::Button*> buttons;
    for (stage::Node* child : gate->options->getChildren())
        if (auto* b = dynamic_cast<stage::Button*>(child)) buttons.push_back(b);
    return buttons;
}

// Uses the middle of the bounding box and not the node's position, so the anchor point makes no
// difference.
Vec2 worldCentre(const stage::Node* node) {
    const stage::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}
} // namespace

TEST(ORVParentalControl, QuestionsAreProductsOfFiveToNineWithOneDrawnAnswer) {
    orvtest::BookRun run;
    auto* page = dynamic_cast<ORVSpam*>(run.show(spamScene));
    ASSERT_NE(page, nullptr);
    auto* gate = page->getChildByName<ORVParentalControl>("gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->questionLabel, nullptr);
    ASSERT_EQ(answerButtons(gate).size(), 4u);
    EXPECT_FLOAT_EQ(gate->panel->getScaleX(), 1.0f) << "on a tablet the panel keeps its scene's scale";
    // No seed is set, so each run draws other questions. The products lie between 5 x 5 = 25 and 9
    // x 9 = 81.
    for (int round = 0; round < 200; ++round) {
        gate->resetQuestion();
        EXPECT_GE(gate->firstFactor, 5);
        EXPECT_LE(gate->firstFactor, 9);
        EXPECT_GE(gate->secondFactor, 5);
        EXPECT_LE(gate->secondFactor, 9);
        EXPECT_EQ(gate->answer, gate->firstFactor * gate->secondFactor);
        EXPECT_EQ(gate->questionLabel->getString(),
                  std::to_string(gate->firstFactor) + " x " + std::to_string(gate->secondFactor) + " = ?");
        const auto buttons = answerButtons(gate);
        int answers = 0;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            answers += buttons[i]->getTitleText() == std::to_string(gate->answer);
            // Compares a wrong title with the titles before it. With 35 as the answer, two buttons
            // reading 42 fail, while a second 35 is skipped here and allowed by the check after
            // the loops.
            for (std::size_t j = 0; j < i; ++j) {
                if (buttons[i]->getTitleText() != std::to_string(gate->answer)) {
                    EXPECT_NE(buttons[i]->getTitleText(), buttons[j]->getTitleText());
                }
            }
        }
        EXPECT_GE(answers, 1);
    }
}

TEST(ORVParentalControl, EveryAnswerTheCloseControlAndOutsideTouchesCloseIt) {
    orvtest::BookRun run;
    struct Case {
        std::string what;
        // Called on the gate just shown, because the place of the right title depends on the
        // question drawn.
        std::function<Vec2(ORVParentalControl*)> where;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"right answer",
         [](ORVParentalControl* g) {
             for (stage::Button* b : answerButtons(g))
                 if (b->getTitleText() == std::to_string(g->answer)) return worldCentre(b);
             // If no button showed the answer, the tap would go to the corner and the case would
             // fail for want of the callback.
             return Vec2();
         },
         true},
        {"wrong answer",
         [](ORVParentalControl* g) {
             for (stage::Button* b : answerButtons(g))
                 if (b->getTitleText() != std::to_string(g->answer)) return worldCentre(b);
             return Vec2();
         },
         true},
        {"close control",
         [](ORVParentalControl* g) { return worldCentre(g->panel->getChildByName("close")); }, true},
        {"outside the panel", [](ORVParentalControl*) { return Vec2(60, 60); }, true},
        {"inside the panel, on no button",
         [](ORVParentalControl* g) { return worldCentre(g->questionLabel); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case shows the scene again, since the tap before may have closed the gate.
        auto* page = dynamic_cast<ORVSpam*>(run.show(spamScene));
        ASSERT_NE(page, nullptr);
        auto* gate = page->getChildByName<ORVParentalControl>("gate");
        ASSERT_NE(gate, nullptr);
        int rightAnswers = 0;
        // Set before the tap, so the count tells a right answer from the other ways of closing the
        // gate.
        gate->completionCallback = [&rightAnswers] { ++rightAnswers; };
        run.h.tap(c.where(gate));
        run.h.step();
        EXPECT_EQ(page->getChildByName("gate") == nullptr, c.closes);
        EXPECT_EQ(rightAnswers, c.what == "right answer" ? 1 : 0);
        EXPECT_TRUE(run.h.openedURLs().empty()) << "nothing under the gate heard the touch";
    }
}

TEST(ORVParentalControl, OnAPhoneThePanelIsShownSmaller) {
    orvtest::BookRun run("iphone");
    auto* page = dynamic_cast<ORVSpam*>(run.show("ORV/escenas/iphone/sketchbook/sketchbook_p15_iphone.csb"));
    ASSERT_NE(page, nullptr);
    auto* gate = page->getChildByName<ORVParentalControl>("gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->panel, nullptr);
    EXPECT_FLOAT_EQ(gate->panel->getScaleX(), 0.56f);
    const stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    // The visible area need not begin at zero, so its middle is the origin plus half the size.
    EXPECT_EQ(gate->panel->getParent()->convertToWorldSpace(gate->panel->getPosition()),
              stage::Director::getInstance()->getVisibleOrigin() +
                  Vec2(visible.width / 2, visible.height / 2));
}
