#pragma once
// The demo book under the real page manager and scene loader, for the components that the
// book's pages will set up: a part of a page scene is built through the loader and shown on its
// own in a running scene, so the test calls the component as the page will, whatever the page
// class itself does.

#include "../Fixtures/DownloadFixture.h"
#include "BookHarness.h"
#include "ComponentFixture.h"
#include "Managers/ORVManager.h"
#include "java/JavaRuntime.h"
#include "java/NativeAlertQueue.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/network/HttpClient.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace orvtest {

struct ComponentBookOptions {
    std::string device = "ipad";
    bool gl = false;
    // A frame that is also the design size (1 pixel a point); empty: the small frame of the device.
    stage::Size frame{0, 0};
};

class ComponentBook {
public:
    explicit ComponentBook(ComponentBookOptions options = {}) {
        // Small frames: the design space is the book's, every frame pixel covers 8 (ipad) or
        // 4 (iphone) design units.
        stage::testing::HarnessOptions o;
        o.resourceRoot = demoBookPath();
        if (options.device == "iphone") {
            o.frameSize = stage::Size(160, 284);
            o.designSize = stage::Size(640, 1136);
            o.policy = stage::ResolutionPolicy::FIXED_WIDTH;
        } else {
            o.frameSize = stage::Size(192, 256);
            o.designSize = stage::Size(1536, 2048);
        }
        if (options.frame.width > 0) {
            o.frameSize = options.frame;
            o.designSize = options.frame;
            o.policy = stage::ResolutionPolicy::SHOW_ALL;
        }
        if (options.gl)
            _harness = std::make_unique<stage::testing::GLHarness>(o);
        else
            _harness = std::make_unique<stage::testing::Harness>(o);
        java::JavaRuntime::getInstance()->reset();
        _site = std::make_unique<LoopbackSite>();
        installComponentFixtures(*_harness);
        registerFixtureReaders();
        ORVManager::sharedORVManager();
        scene = stage::Scene::create();
        _harness->runScene(scene);
    }
    ~ComponentBook() {
        stage::HttpClient::destroyInstance();
        ORVManager::destroyInstance();
        java::NativeAlertQueue::getInstance()->clear();
        _site.reset();
        _harness.reset();
    }
    ComponentBook(const ComponentBook&) = delete;
    ComponentBook& operator=(const ComponentBook&) = delete;

    stage::testing::Harness& h() { return *_harness; }
    stage::testing::GLHarness& gl() { return static_cast<stage::testing::GLHarness&>(*_harness); }
    ORVManager* manager() const { return ORVManager::sharedORVManager(); }

    // The page scene's node at `path` (names from the root's children down, "/"-separated),
    // taken out of the page and added to the running scene at the same place.
    template <class T = stage::Node> T* part(const std::string& scenePath, const std::string& path) {
        stage::Node* root = stage::SceneLoader::createNode(scenePath);
        EXPECT_NE(root, nullptr) << scenePath;
        if (!root) return nullptr;
        stage::Node* node = root;
        std::string rest = path;
        while (node && !rest.empty()) {
            const std::size_t slash = rest.find('/');
            node = node->getChildByName(rest.substr(0, slash));
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        EXPECT_NE(node, nullptr) << scenePath << ": " << path;
        if (!node) return nullptr;
        const stage::Mat4 world = node->getParent()->getNodeToWorldTransform();
        stage::RefPtr<stage::Node> hold(node);
        node->removeFromParentAndCleanup(false);
        node->setPosition(stage::Vec2(world.m[12], world.m[13]) + node->getPosition());
        scene->addChild(node);
        return dynamic_cast<T*>(node);
    }

    // Plain nodes for view classes whose readers nobody registered yet, so the containers in a
    // page scene hold as many children as the page's values expect.
    static void standIn(std::initializer_list<const char*> classes) {
        for (const char* name : classes) {
            const std::string reader = std::string(name) + "Reader";
            if (!stage::SceneLoader::isReaderRegistered(reader))
                stage::SceneLoader::registerReader(reader, &stage::ClassReader<stage::Node>::getInstance);
        }
    }

    stage::Scene* scene = nullptr;

private:
    std::unique_ptr<stage::testing::Harness> _harness;
    std::unique_ptr<LoopbackSite> _site;
};

} // namespace orvtest
