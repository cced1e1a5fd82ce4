/*
 * Supplies the factory for Component by passing the type to createRef.
 */
#include "stage/nodes/Component.h"

namespace stage {

Component* Component::create() {
    return createRef<Component>();
}

} // namespace stage
