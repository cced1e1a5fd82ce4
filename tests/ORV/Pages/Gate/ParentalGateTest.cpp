// The parental gate's answers: one right title, every wrong one different, and taps that count.

#include "../PageFixture.h"
#include "Pages/ORVParentalControl.h"
#include "stage/base/Random.h"
#include "stage/ui/Button.h"
#include "stage/ui/Text.h"

#include <gtest/gtest.h>

#include <set>

using stage::Vec2;

namespace {
const std::string spamScene = "ORV/escenas/ipad/sketchbook/sketchbook_p15_ipad.csb";

// Takes only direct children of options that are buttons, in child order, so the size counts
// answers and no other nodes.
std::vector<stage::Button*> answerButtons(ORVParentalControl* gate) {
    std::vector<stage::Button*> buttons;
    for (stage::Node* child : gate->options->getChildren())
        if (auto* b = dynamic_cast<stage::Button*>(child)) buttons.push_back(b);
    return buttons;
}

// Null both when the scene did not load and when its page has no gate, so callers assert before
// they use it.
ORVParentalControl* showGate(orvtest::BookRun& run) {
    stage::Node* page = run.show(spamScene);
    return page ? page->getChildByName<ORVParentalControl>("gate") : nullptr;
}

Vec2 centre(const stage::Node* node) {
    const stage::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}
} // namespace

TEST(ParentalGate, ExactlyOneButtonShowsTheAnswerAndEveryTitleDiffers) {
    orvtest::BookRun run;
    ORVParentalControl* gate = showGate(run);
    ASSERT_NE(gate, nullptr);
    const auto buttons = answerButtons(gate);
    ASSERT_GE(buttons.size(), 2u);
    // Fixed seeds make each draw repeatable: the seed printed with a failure brings back the same
    // titles.
    for (uint64_t seed = 1; seed <= 2000; ++seed) {
        stage::Random::seed(seed);
        gate->resetQuestion();
        std::set<std::string> titles;
        int answers = 0;
        for (stage::Button* b : buttons) {
            // The set drops repeats, so its size equals the button count only if all titles
            // differ. Titles 30, 42, 42 and 56 would leave three entries for four buttons.
            titles.insert(b->getTitleText());
            answers += b->getTitleText() == std::to_string(gate->answer);
        }
        EXPECT_EQ(answers, 1) << "seed " << seed;
        EXPECT_EQ(titles.size(), buttons.size()) << "seed " << seed;
    }
}

TEST(ParentalGate, OnlyTheRightAnswerRunsTheCallbackAndEitherClosesTheGate) {
    orvtest::BookRun run;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // Even seeds tap the right answer and odd ones a wrong one, which makes six rounds of
        // each.
        const bool right = seed % 2 == 0;
        SCOPED_TRACE(std::to_string(seed) + (right ? " right" : " wrong"));
        stage::Random::seed(seed);
        // The scene is built anew each round, since the tap of the round before closed its gate.
        ORVParentalControl* gate = showGate(run);
        ASSERT_NE(gate, nullptr);
        int calls = 0;
        gate->completionCallback = [&calls] { ++calls; };
        stage::Button* chosen = nullptr;
        // Picks a button whose match with the answer equals right. Of several wrong ones the last
        // is kept.
        for (stage::Button* b : answerButtons(gate))
            if ((b->getTitleText() == std::to_string(gate->answer)) == right) chosen = b;
        ASSERT_NE(chosen, nullptr);
        stage::Node* page = gate->getParent();
        run.h.tap(centre(chosen));
        run.h.step();
        EXPECT_EQ(page->getChildByName("gate"), nullptr);
        EXPECT_EQ(calls, right ? 1 : 0);
    }
}

TEST(ParentalGate, AGateWithMoreButtonsThanNumbersStillEnds) {
    stage::testing::Harness h;
    stage::Scene* scene = stage::Scene::create();
    ORVParentalControl* gate = ORVParentalControl::create();
    stage::Node* panel = stage::Node::create();
    panel->setName("pageHolder");
    stage::Node* options = stage::Node::create();
    options->setName("options");
    // There are 120 buttons for the 100 numbers from 0 to 99, so some titles must repeat. A draw
    // that insisted on different titles would never end.
    for (int i = 0; i < 120; ++i)
        options->addChild(stage::Button::create());
    panel->addChild(options);
    stage::Text* question = stage::Text::create("?", 20);
    question->setName("question");
    panel->addChild(question);
    gate->addChild(panel);
    scene->addChild(gate);
    h.runScene(scene); // draws the question on entering: bounded
    const auto buttons = answerButtons(gate);
    ASSERT_EQ(buttons.size(), 120u);
    int answers = 0;
    for (stage::Button* b : buttons) {
        const int title = std::stoi(b->getTitleText());
        EXPECT_GE(title, 0);
        EXPECT_LE(title, 99);
        answers += title == gate->answer;
    }
    // At least one rather than exactly one, because a repeated title may be the answer itself.
    EXPECT_GE(answers, 1);
}
