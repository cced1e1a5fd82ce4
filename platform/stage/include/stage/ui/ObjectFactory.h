#pragma once
// Creates objects by class name, for classes that registered a create function (the widgets a
// scene file may name).

#include "stage/base/Ref.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace stage {

class ObjectFactory {
public:
    // Returns an autoreleased object, or null.
    using CreateFunction = std::function<Ref*()>;

    static ObjectFactory* getInstance();

    // Stores the function only: nothing is created until an object is asked for. Registering a
    // name again replaces its function.
    void registerType(const std::string& className, CreateFunction create);
    bool hasType(const std::string& className) const;
    // An autoreleased object of the class, or null when the class is unknown or its creation fails.
    Ref* createObject(const std::string& className) const;

private:
    ObjectFactory() = default;
    std::unordered_map<std::string, CreateFunction> _types;
};

} // namespace stage
