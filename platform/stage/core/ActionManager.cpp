/*
 * Runs actions on nodes, grouped in one Element per target. _elements owns the groups and finds
 * them by node; _order lists the same objects in the order update() steps them. Callbacks may add
 * or remove actions in the middle of an update, so removal only empties slots and sets flags, and
 * references dropped meanwhile wait in _graveyard. Once the pass is over, update() releases those
 * and compact() erases what was marked.
 */
#include "stage/core/ActionManager.h"

#include "stage/actions/Action.h"
#include "stage/base/Log.h"
#include "stage/nodes/Node.h"

#include <algorithm>

namespace stage {

ActionManager::~ActionManager() {
    removeAllActions();
}

// An element marked removed counts as absent, although it stays in _elements until compact() runs.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _elements.find(target);
    return it == _elements.end() || it->second->removed ? nullptr : it->second.get();
}

// paused takes effect only when the target has no live element; otherwise the element keeps its
// current state and the argument is ignored.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (element &&
        std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) {
        logAssert("ActionManager: the action already runs on this target");
        return;
    }
    if (!element) {
        auto it = _elements.find(target);
        if (it != _elements.end()) {
            // A removed element still waiting for compaction comes back to life.
            element = it->second.get();
            element->removed = false;
            element->paused = paused;
        } else {
            auto fresh = std::make_unique<Element>();
            fresh->target = target;
            fresh->paused = paused;
            element = fresh.get();
            _elements.emplace(target, std::move(fresh));
            // The raw pointer stays valid when _elements grows, because the map moves only the
            // unique_ptr and not the Element.
            _order.push_back(element);
        }
    }
    // This is the manager's own reference. It is given up when the action is removed or finishes.
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

// The slot is emptied rather than erased so that indexes held by running loops still fit. This
// happens before stop(), so a removal triggered from there no longer finds the action.
void ActionManager::removeActionAt(Element* element, std::size_t index, bool stopIt) {
    Action* action = element->actions[index];
    if (!action) return;
    element->actions[index] = nullptr;
    _needsCompact = true;
    if (stopIt && action->getTarget()) action->stop();
    // During an update the action may be the one whose step() is still on the call stack, so its
    // release waits until the pass ends.
    if (_updating)
        _graveyard.push_back(action);
    else
        action->release();
}

void ActionManager::removeAllActions() {
    // Loops over a copy because each removal may call compact(), which shrinks _order.
    for (Element* element : std::vector<Element*>(_order))
        removeAllActionsFromTarget(element->target);
    if (!_updating) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i)
        removeActionAt(element, i, true);
    element->removed = true;
    _needsCompact = true;
    if (!_updating) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Element* element = find(target);
    if (!element) return;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end())
        removeActionAt(element, static_cast<std::size_t>(it - element->actions.begin()), true);
    if (!_updating) compact();
}

// Removes just the first match in the order the actions were added; removeAllActionsByTag takes
// the rest as well.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeActionAt(element, i, true);
            break;
        }
    }
    if (!_updating) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i)
        if (element->actions[i] && element->actions[i]->getTag() == tag) removeActionAt(element, i, true);
    if (!_updating) compact();
}

// The caller gets a borrowed pointer; no reference is added for it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (Action* action : element->actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    return static_cast<std::size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                  [](Action* a) { return a != nullptr; }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (Element* element : _order)
        if (!element->removed) count += getNumberOfRunningActionsInTarget(element->target);
    return count;
}

// Does nothing for a target without actions, and the pause is not remembered for actions added
// later; addAction has its own paused argument.
void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

// Must not run while update() is iterating, so callers test _updating first. The sequence matters:
// _order is purged while the elements still exist, since erasing from _elements destroys them. The
// collected targets serve only as lookup keys and are not dereferenced.
void ActionManager::compact() {
    _needsCompact = false;
    for (Element* element : _order) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        // A target whose last action has gone loses its element, and its paused state with it.
        if (actions.empty()) element->removed = true;
    }
    auto dead = [](Element* e) { return e->removed; };
    std::vector<const Node*> deadTargets;
    for (Element* element : _order)
        if (element->removed) deadTargets.push_back(element->target);
    _order.erase(std::remove_if(_order.begin(), _order.end(), dead), _order.end());
    for (const Node* target : deadTargets)
        _elements.erase(target);
}

void ActionManager::update(float dt) {
    _updating = true;
    // A step may add targets to _order, which would invalidate iterators. The copied pointers hold
    // because elements are destroyed only in compact(), which does not run during the pass.
    const std::vector<Element*> elements = _order;
    for (Element* element : elements) {
        if (element->removed || element->paused) continue;
        // Actions added during this pass take their first step next frame.
        const std::size_t count = element->actions.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Checked again before each action, since the previous step may have removed or paused
            // this target.
            if (element->removed || element->paused) break;
            Action* action = element->actions[i];
            if (!action) continue;
            action->retain();
            action->step(dt);
            // If step() removed the action, its slot is already null and stop() has been dealt
            // with, so it must not be finished a second time.
            if (element->actions[i] == action && action->isDone()) {
                element->actions[i] = nullptr;
                _needsCompact = true;
                action->stop();
                // Hands over the manager's reference without a new retain; the release after the
                // pass balances the one taken in addAction.
                _graveyard.push_back(action);
            }
            action->release();
        }
    }
    _updating = false;
    // Releasing may run destructors that call back into the manager, so the list is detached first
    // and _updating is already false.
    std::vector<Action*> graveyard;
    graveyard.swap(_graveyard);
    for (Action* action : graveyard)
        action->release();
    if (_needsCompact) compact();
}

} // namespace stage
