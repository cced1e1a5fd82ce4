/*
 * Asks a multiplication question and runs completionCallback when the button showing the product
 * is touched. onEnter() finds the nodes, centres the panel and calls resetQuestion(), which draws
 * the factors and titles the buttons. The listeners from setListener() compare a title with
 * `answer` at touch time, so no index of the right button is kept. An answer, right or wrong, the
 * close control and a touch outside the panel all end in close().
 */
#include "Pages/ORVParentalControl.h"

#include "Managers/ORVManager.h"
#include "Utils/ORVGestures.h"
#include "Utils/ORVTouch.h"
#include "Utils/mstd.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/core/Event.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/io/FileUtils.h"
#include "stage/ui/Button.h"
#include "stage/ui/Text.h"

namespace {
// Truncation gives whole numbers from 0 to scale - 1 as long as unit() stays below 1: scale 5 and
// 0.73 give 3.65, so 3. A scale of 0 gives 0.
int randomBelow(int scale) {
    return static_cast<int>(scale * stage::Random::unit());
}

// The plist maps a key to a map of languages, and each language to its text. A missing file, key
// or language, or a value of the wrong type, gives an empty string.
std::string labelText(const std::string& key, const std::string& language) {
    auto* files = stage::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("Plist/LabelStrings.plist");
    if (path.empty()) return {};
    const stage::ValueMap labels = files->getValueMapFromFile(path);
    auto entry = labels.find(key);
    if (entry == labels.end() || entry->second.getType() != stage::Value::Type::MAP) return {};
    const stage::ValueMap& texts = entry->second.asValueMap();
    auto text = texts.find(language);
    return text != texts.end() && text->second.getType() == stage::Value::Type::STRING
               ? text->second.asString()
               : std::string();
}
} // namespace

ORVParentalControl::~ORVParentalControl() = default;

bool ORVParentalControl::init() {
    if (!stage::Node::init()) return false;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](stage::Touch* t, stage::Event* e) { return onTouchBegan(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void ORVParentalControl::onEnter() {
    stage::Node::onEnter();
    panel = getChildByName("pageHolder");
    questionLabel = panel ? panel->getChildByName<stage::Text>("question") : nullptr;
    parentsLabel = panel ? panel->getChildByName<stage::Text>("askYourParents") : nullptr;
    options = panel ? panel->getChildByName("options") : nullptr;
    stage::Node* closeControl = panel ? panel->getChildByName("close") : nullptr;

    ORVManager* manager = ORVManager::existingInstance();
    const ORVBookModel* book = manager ? manager->model : nullptr;
    if (parentsLabel) parentsLabel->setString(labelText("askYourParents", book ? book->getLanguage() : ""));

    if (panel) {
        const stage::Director* director = stage::Director::getInstance();
        const stage::Size visible = director->getVisibleSize();
        const stage::Vec2 origin = director->getVisibleOrigin();
        // The panel's parent is the gate: the centre is taken in the gate's space.
        panel->setPosition(convertToNodeSpace(origin + stage::Vec2(visible.width / 2, visible.height / 2)));
        // The panel is drawn at 56% off the iPad, so 1000 units become 560.
        if (manager && !manager->isIpad()) panel->setScale(0.56f);
    }
    resetQuestion();

    // Each entry draws a new question; the buttons are watched once.
    if (watching) return;
    // Listeners set up on the first entry stay valid for later questions, because they read the
    // title and `answer` when touched.
    watching = true;
    if (options)
        for (stage::Node* button : options->getChildren())
            setListener(button);
    if (ORVTouch* touch = ORVGestures::createTouch(closeControl)) {
        touch->setOnTouchBeganEventListener([this](stage::Touch*, stage::Event* event) {
            event->stopPropagation();
            close();
        });
    }
}

// Children that are not buttons are skipped, so an index into this list may differ from the child
// index. resetQuestion() and checkRepeatedNumbers() both use this list and so agree on positions.
std::vector<stage::Button*> ORVParentalControl::answerButtons() const {
    std::vector<stage::Button*> buttons;
    if (options)
        for (stage::Node* child : options->getChildren())
            if (auto* button = dynamic_cast<stage::Button*>(child)) buttons.push_back(button);
    return buttons;
}

void ORVParentalControl::resetQuestion() {
    // Both factors lie between 5 and 9, so the product lies between 25 and 81; 7 x 8 gives 56.
    firstFactor = 5 + randomBelow(5);
    secondFactor = 5 + randomBelow(5);
    answer = firstFactor * secondFactor;
    if (questionLabel)
        questionLabel->setString(mstd::to_string(firstFactor) + " x " + mstd::to_string(secondFactor) +
                                 " = ?");
    const std::vector<stage::Button*> buttons = answerButtons();
    // With no buttons this is 0 and the loop below does not run.
    const int right = randomBelow(static_cast<int>(buttons.size()));
    // Titles must be set in ascending order: checkRepeatedNumbers(i) compares only with the
    // buttons before i, and later ones may still carry titles from the previous question.
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
        buttons[i]->setTitleText(mstd::to_string(i == right ? answer : checkRepeatedNumbers(i)));
}

// Draws numbers from 0 to 99 until one is neither the answer nor an earlier title. With answer 56
// and earlier titles 12 and 40, the draws 40 and 56 are rejected and a following 7 is kept.
int ORVParentalControl::checkRepeatedNumbers(int index) {
    const std::vector<stage::Button*> buttons = answerButtons();
    // Keeps the comparison inside the list when the index is larger than the number of buttons.
    const int before = std::min(index, static_cast<int>(buttons.size()));
    int number = 0;
    // Bounded: with fewer than 99 earlier titles a free number always exists. A wrong answer is
    // never the answer itself, whether the right button comes before or after it.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        number = randomBelow(100);
        bool repeated = number == answer;
        for (int i = 0; i < before && !repeated; ++i)
            repeated = buttons[i]->getTitleText() == mstd::to_string(number);
        if (!repeated) break;
    }
    return number;
}

void ORVParentalControl::setListener(stage::Node* button) {
    ORVTouch* touch = ORVGestures::createTouch(button);
    if (!touch) return;
    touch->setOnTouchBeganEventListener([this, button](stage::Touch*, stage::Event* event) {
        event->stopPropagation();
        auto* answerButton = dynamic_cast<stage::Button*>(button);
        // The callback runs before close(), while the gate is normally still in the scene. A wrong
        // answer skips it and still closes the gate, so another try needs a new entry and gets a
        // new question.
        if (answerButton && answerButton->getTitleText() == mstd::to_string(answer) && completionCallback)
            completionCallback();
        close();
    });
}

bool ORVParentalControl::onTouchBegan(stage::Touch* touch, stage::Event* event) {
    // The panel's bounding box is in its parent's space, which is the gate's, so the touch is
    // converted to that space first. Without a panel, every touch counts as outside.
    const bool outside =
        !panel || !panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
    // Stops the touch from going on to listeners behind the gate, whether or not it closes it.
    event->stopPropagation();
    if (outside) close();
    return true;
}

void ORVParentalControl::close() {
    // A gate already removed has no parent, so a second call does nothing.
    if (!getParent()) return;
    // The parent may hold the last reference, and close() is called from listeners that capture
    // this gate. The extra reference, dropped later by the autorelease pool, keeps the gate alive
    // until the running handler has returned.
    retain();
    autorelease();
    removeFromParent();
}
