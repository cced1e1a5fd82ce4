#pragma once
// How page and view classes find the nodes, bones and slots their scene file should hold. A node
// that is missing, or of another class, is logged once as "<owner>: no node '<path>'" (with " of
// class <Type>" for the wrong class) and comes back null, so the caller skips what needs it. The
// owner is the class's name as the scene file names it.

#include "stage/nodes/Node.h"

#include <cstdlib>
#include <cxxabi.h>
#include <set>
#include <string>
#include <typeinfo>

namespace skeleton {
class Bone;
class SkeletonAnimation;
class Slot;
} // namespace skeleton

// The class's own name, without namespaces ("alone_p2", "Sprite").
template <class T> const std::string& orvClassName() {
    static const std::string name = [] {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string full = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        const std::size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }();
    return name;
}

class ORVNodeLookup {
public:
    explicit ORVNodeLookup(std::string owner) : _owner(std::move(owner)) {}

    // The node at `path` ("background/camafeo": one child name after the other) below `start`,
    // when it is a T. Each distinct problem is logged once for the lifetime of the lookup, which
    // is one visit of the page, so a lookup repeated every frame does not flood the log.
    template <class T = stage::Node> T* find(const stage::Node* start, const std::string& path) {
        stage::Node* node = walk(start, path);
        if (!node) return nullptr;
        if (T* typed = dynamic_cast<T*>(node)) return typed;
        report("node '" + path + "' of class " + orvClassName<T>());
        return nullptr;
    }
    skeleton::Bone* bone(const skeleton::SkeletonAnimation* spine, const std::string& name);
    skeleton::Slot* slot(const skeleton::SkeletonAnimation* spine, const std::string& name);

    const std::string& owner() const { return _owner; }

private:
    stage::Node* walk(const stage::Node* start, const std::string& path);
    void report(const std::string& what);

    std::string _owner;
    std::set<std::string> _reported;
};
