/*
 * Pairs the callbacks of one kind of input with the state a dispatcher needs to find, order and
 * gate them. The listener ID is the lookup key: touch and keyboard kinds use one constant per
 * class, while custom listeners use their event name. Callbacks of touch and keyboard listeners
 * are public members filled in after creation, whereas a custom listener receives its callback at
 * creation. One-by-one touch listeners also remember which touches they claimed, linking a touch's
 * beginning to its later phases.
 */
#pragma once
// Listeners for the event dispatcher: touches one by one or all at once, custom events, keys.

#include "stage/base/Ref.h"
#include "stage/core/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace stage {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Type getType() const { return _type; }
    // Custom listeners hear the events of this name; other kinds use a fixed id per type.
    const std::string& getListenerID() const { return _listenerID; }

    // Tells whether enough callbacks are set for the listener to be of use; each kind has its own
    // minimum.
    virtual bool checkAvailable() const = 0;
    virtual EventListener* clone() const = 0;

    // A disabled listener hears nothing until enabled again.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Bookkeeping of the dispatcher.
    bool isRegistered() const { return _registered; }
    void setRegistered(bool registered) { _registered = registered; }
    int getFixedPriority() const { return _fixedPriority; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    Node* getAssociatedNode() const { return _node; }
    void setAssociatedNode(Node* node) { _node = node; }
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    uint64_t getRegistrationOrder() const { return _order; }
    void setRegistrationOrder(uint64_t order) { _order = order; }

protected:
    // Type and ID are set here and have no setters, so a listener can't move to another kind or
    // event name later.
    EventListener(Type type, std::string listenerID) : _type(type), _listenerID(std::move(listenerID)) {}

    Type _type;
    std::string _listenerID;
    bool _enabled = true;
    bool _registered = false;
    // Kept apart from the enabled flag so that pausing and resuming a node's listeners doesn't
    // switch on one that was disabled by hand.
    bool _paused = false;
    // 0 is the value reserved for scene-graph listeners, so a listener with a fixed priority
    // carries a non-zero one.
    int _fixedPriority = 0;
    // A plain pointer that is neither retained nor cleared here, so the link has to be dropped
    // before the node is destroyed.
    Node* _node = nullptr;
    uint64_t _order = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__touch_one_by_one";

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;

    // Returning true claims the touch: only claimers hear its moves, end and cancel.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // With swallowing on, a claimed touch reaches no later listener.
    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

    // The began callback is mandatory because its result decides the claim: a listener with only
    // onTouchMoved set reports false, since it could never claim a touch to follow.
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;

    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }
    void claim(Touch* touch);
    bool hasClaimed(const Touch* touch) const;
    void unclaim(const Touch* touch);

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}
    // Per-listener state, so several listeners can hold the same touch at once when none of them
    // swallows it.
    std::vector<Touch*> _claimedTouches;
    // Off by default: claiming a touch alone doesn't hide it from later listeners.
    bool _swallowTouches = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__touch_all_at_once";

    static EventListenerTouchAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    // Any single callback is enough, because there is no claim to make: a listener with only
    // onTouchesEnded set is available.
    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }
    EventListenerTouchAllAtOnce* clone() const override;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);

    // An empty std::function converts to false, so a custom listener created without a callback
    // reports itself unavailable.
    bool checkAvailable() const override { return static_cast<bool>(_callback); }
    EventListenerCustom* clone() const override;
    void invoke(EventCustom* event) const;

protected:
    // The event name doubles as the listener ID, so listeners for the same name share one lookup
    // key.
    EventListenerCustom(const std::string& eventName, std::function<void(EventCustom*)> callback)
        : EventListener(Type::CUSTOM, eventName), _callback(std::move(callback)) {}
    std::function<void(EventCustom*)> _callback;
};

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__keyboard";

    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    // Either direction suffices, so a listener interested only in releases can leave onKeyPressed
    // empty.
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    EventListenerKeyboard* clone() const override;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
};

} // namespace stage
