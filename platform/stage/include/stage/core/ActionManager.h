#pragma once
// Runs the actions of every target each frame; actions pause with their target.

#include "stage/base/Ref.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace stage {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // The action starts on its target at once and takes its first step at the next update.
    // An action that already runs is refused.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        // Removed actions leave a null slot while the manager steps.
        std::vector<Action*> actions;
        bool paused = false;
        bool removed = false;
    };
    Element* find(const Node* target) const;
    void removeActionAt(Element* element, std::size_t index, bool stopIt);
    void compact();

    std::unordered_map<const Node*, std::unique_ptr<Element>> _elements;
    // Targets in the order they first got an action, so every run steps them alike.
    std::vector<Element*> _order;
    bool _updating = false;
    bool _needsCompact = false;
    // Actions removed while the manager is stepping, released once the step is over.
    std::vector<Action*> _graveyard;
};

} // namespace stage
