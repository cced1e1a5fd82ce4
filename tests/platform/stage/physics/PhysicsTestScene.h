#pragma once
// A running physics scene in the headless harness, and helpers to put bodies in it.

#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/testing/Harness.h"

namespace physics_test {

struct PhysicsTestScene {
    stage::testing::Harness harness;
    stage::Scene* scene = nullptr;
    stage::PhysicsWorld* world = nullptr;

    explicit PhysicsTestScene(const stage::Vec2& gravity = stage::Vec2(0, 0)) {
        scene = stage::Scene::createWithPhysics();
        world = scene->getPhysicsWorld();
        world->setGravity(gravity);
        harness.runScene(scene);
    }

    // A node at `position` carrying `body`, added to `parent` (the scene by default).
    stage::Node* add(stage::PhysicsBody* body, const stage::Vec2& position, stage::Node* parent = nullptr,
                     int z = 0) {
        stage::Node* node = stage::Node::create();
        node->setPosition(position);
        node->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(node, z);
        return node;
    }

    // A static body of infinite mass, as walls, anchors and fingers use.
    static stage::PhysicsBody* staticBody(stage::PhysicsBody* body = nullptr) {
        if (!body) body = stage::PhysicsBody::create(stage::PHYSICS_INFINITY, stage::PHYSICS_INFINITY);
        body->setDynamic(false);
        return body;
    }

    void step(int frames = 1) { harness.step(frames); }
};

} // namespace physics_test
