#pragma once
// The parental gate: a multiplication question with answer buttons that a scene can place over a
// page; any answer, the close control or a touch outside the panel removes it.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

#include <functional>

namespace stage {
class Button;
class Event;
class Text;
class Touch;
} // namespace stage

class ORVParentalControl : public stage::Node {
public:
    static ORVParentalControl* create() { return stage::createRef<ORVParentalControl>(); }
    ~ORVParentalControl() override;
    bool init() override;
    void onEnter() override;
    // Touches that reach the gate itself: outside the panel it closes; none goes past it.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);

    // Draws a new question and gives the buttons their titles.
    void resetQuestion();
    // A wrong answer for the button at `index`: not the answer, and unlike the titles before it.
    int checkRepeatedNumbers(int index);
    // Watches one answer button.
    void setListener(stage::Node* button);

    stage::Text* questionLabel = nullptr;
    stage::Text* parentsLabel = nullptr;
    stage::Node* panel = nullptr;
    stage::Node* options = nullptr;
    int firstFactor = 0;
    int secondFactor = 0;
    int answer = 0;
    // Run on a right answer when set.
    std::function<void()> completionCallback;

private:
    std::vector<stage::Button*> answerButtons() const;
    // Leaves the scene; kept alive until the end of the frame, as a touch callback may be running.
    void close();
    bool watching = false;
};

using ORVParentalControlReader = stage::ClassReader<ORVParentalControl>;
