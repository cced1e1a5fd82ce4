/*
 * Turns physics contact events into two optional callbacks, one for the start and one for the end
 * of a contact.
 */
#include "stage/physics/EventListenerPhysicsContact.h"

#include "stage/physics/PhysicsContact.h"

namespace stage {

EventListenerPhysicsContact::EventListenerPhysicsContact()
    : EventListenerCustom(PhysicsContact::EVENT_NAME, [this](EventCustom* event) { handle(event); }) {}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* listener = new EventListenerPhysicsContact();
    listener->autorelease();
    return listener;
}

// One callback is enough; handle() skips the missing one.
bool EventListenerPhysicsContact::checkAvailable() const {
    return onContactBegin || onContactSeparate;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone() const {
    // Built through create() because the base handler captures its own object; a copied handler
    // would call back into the original.
    EventListenerPhysicsContact* copy = create();
    copy->onContactBegin = onContactBegin;
    copy->onContactSeparate = onContactSeparate;
    return copy;
}

void EventListenerPhysicsContact::handle(EventCustom* event) {
    // Someone may post a plain custom event under the same name.
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    if (!contact) return;
    switch (contact->getEventCode()) {
    case PhysicsContact::EventCode::BEGIN:
        // Returning false refuses the contact; without a callback it goes ahead.
        if (onContactBegin && !onContactBegin(*contact)) contact->refuse();
        break;
    case PhysicsContact::EventCode::SEPARATE:
        if (onContactSeparate) onContactSeparate(*contact);
        break;
    }
}

} // namespace stage
