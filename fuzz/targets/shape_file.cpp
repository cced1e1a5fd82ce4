// A shape file of the physics shape cache, loaded as the rope's owner would load it; every body it
// defines is built, worn by a node of a physics scene and simulated, then the file's bodies are
// removed again.
#include "FuzzSupport.h"
#include "Physics/PhysicsShapeCache.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine({orvfuzz::scratch(), false});
    static stage::Scene* scene = [] {
        stage::Scene* running = stage::Scene::createWithPhysics();
        stage::Director::getInstance()->runWithScene(running);
        return running;
    }();
    const std::string path = orvfuzz::writeInput("shapes.plist", data, size);
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
    cache->addShapesWithFile(path, 2.0f);
    std::vector<std::string> names;
    for (const auto& entry : cache->bodyDefs)
        names.push_back(entry.first);
    for (const std::string& name : names) {
        stage::Node* node = stage::Node::create();
        node->setPosition(stage::Vec2(200, 200));
        if (cache->setBodyOnSprite(name + ".png", node)) scene->addChild(node);
    }
    orvfuzz::step(3);
    scene->removeAllChildren();
    cache->removeShapesWithFile(path);
    cache->removeAllShapes();
    orvfuzz::endInput();
    return 0;
}
