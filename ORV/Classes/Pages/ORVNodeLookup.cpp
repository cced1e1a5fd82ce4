/*
 * Follows slash-separated child names down a node tree and finds bones and slots in a skeleton,
 * giving null on failure. The find() template builds on walk() and adds a class check, and
 * failures of either kind pass through report().
 */
#include "Pages/ORVNodeLookup.h"

#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Log.h"

stage::Node* ORVNodeLookup::walk(const stage::Node* start, const std::string& path) {
    const stage::Node* node = start;
    std::size_t from = 0;
    // "a/b" asks for "a", then for "b" below it. The <= lets an empty path or a trailing slash ask
    // for a child with an empty name.
    while (node && from <= path.size()) {
        const std::size_t slash = path.find('/', from);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        node = node->getChildByName(path.substr(from, end - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    if (!node) report("node '" + path + "'");
    return const_cast<stage::Node*>(node);
}

skeleton::Bone* ORVNodeLookup::bone(const skeleton::SkeletonAnimation* spine, const std::string& name) {
    skeleton::Bone* found = spine ? spine->findBone(name) : nullptr;
    if (!found) report("bone '" + name + "'");
    return found;
}

skeleton::Slot* ORVNodeLookup::slot(const skeleton::SkeletonAnimation* spine, const std::string& name) {
    skeleton::Slot* found = spine ? spine->findSlot(name) : nullptr;
    if (!found) report("slot '" + name + "'");
    return found;
}

void ORVNodeLookup::report(const std::string& what) {
    // insert() reports true only for a new message, which is what limits the logging.
    if (_reported.insert(what).second) stage::log("%s: no %s", _owner.c_str(), what.c_str());
}
