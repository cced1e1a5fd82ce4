// A particle definition (the particle property list), made into a particle system as the scene
// loader does, shown and run for a second.
#include "FuzzSupport.h"
#include "stage/core/Director.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine({"", true});
    static stage::Scene* scene = [] {
        stage::Scene* running = stage::Scene::create();
        stage::Director::getInstance()->runWithScene(running);
        return running;
    }();
    // Definitions are kept by path once read: without the purge only the first input is parsed.
    stage::ParticleSystem::purgeDefinitionCache();
    const std::string path = orvfuzz::writeInput("particles.plist", data, size);
    if (stage::ParticleSystem* system = stage::ParticleSystem::create(path)) {
        scene->addChild(system);
        // Pre-warm as pages do, then run.
        system->update(0.5f);
        orvfuzz::step(30);
        system->stopSystem();
        orvfuzz::step(2);
        system->resetSystem();
        orvfuzz::step(2);
        system->removeFromParentAndCleanup(true);
    }
    orvfuzz::endInput();
    return 0;
}
