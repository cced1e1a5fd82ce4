#pragma once
// The event a physics contact listener hears: two shapes that began or stopped touching.

#include "stage/core/Event.h"

namespace stage {

class PhysicsShape;

class PhysicsContact : public EventCustom {
public:
    static constexpr const char* EVENT_NAME = "stage.physics.contact";
    enum class EventCode { BEGIN, SEPARATE };

    PhysicsContact(PhysicsShape* a, PhysicsShape* b, EventCode code)
        : EventCustom(EVENT_NAME), _shapeA(a), _shapeB(b), _eventCode(code) {}

    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    EventCode getEventCode() const { return _eventCode; }

    // Whether the shapes go on to collide: every begin listener must agree.
    bool shouldProceed() const { return _proceed; }

private:
    friend class EventListenerPhysicsContact;
    void refuse() { _proceed = false; }

    PhysicsShape* _shapeA;
    PhysicsShape* _shapeB;
    EventCode _eventCode;
    bool _proceed = true;
};

} // namespace stage
