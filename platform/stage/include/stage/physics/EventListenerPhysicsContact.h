#pragma once
// Hears the contacts of the physics world through the event dispatcher: when two shapes whose
// contact-test masks ask for it begin and stop touching.

#include "stage/core/EventListener.h"

#include <functional>

namespace stage {

class PhysicsContact;

class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();

    // Returning false cancels the contact: the shapes pass through each other until they separate.
    std::function<bool(PhysicsContact& contact)> onContactBegin;
    std::function<void(PhysicsContact& contact)> onContactSeparate;

    bool checkAvailable() const override;
    EventListenerPhysicsContact* clone() const override;

private:
    EventListenerPhysicsContact();
    void handle(EventCustom* event);
};

} // namespace stage
