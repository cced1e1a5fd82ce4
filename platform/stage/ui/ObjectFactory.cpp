/*
 * Makes objects from class names at run time, through one shared table of creation functions.
 */
#include "stage/ui/ObjectFactory.h"

namespace stage {

ObjectFactory* ObjectFactory::getInstance() {
    static ObjectFactory instance;
    return &instance;
}

void ObjectFactory::registerType(const std::string& className, CreateFunction create) {
    // Empty functions are ignored, so createObject can call any entry it finds; registering a name
    // again replaces its function.
    if (create) _types[className] = std::move(create);
}

bool ObjectFactory::hasType(const std::string& className) const {
    return _types.count(className) != 0;
}

Ref* ObjectFactory::createObject(const std::string& className) const {
    auto it = _types.find(className);
    return it == _types.end() ? nullptr : it->second();
}

} // namespace stage
