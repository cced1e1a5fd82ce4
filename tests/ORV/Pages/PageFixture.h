#pragma once
// The demo book running headless under the real page manager: a harness on the built book, the
// downloads pointed at a loopback site, and helpers to show one page scene.

#include "../Fixtures/DownloadFixture.h"
#include "Managers/ORVManager.h"
#include "java/JavaRuntime.h"
#include "java/NativeAlertQueue.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvtest {

inline stage::testing::HarnessOptions bookOptions(const std::string& device) {
    stage::testing::HarnessOptions options;
    options.resourceRoot = ORV_BOOK_DIR;
    if (device == "iphone") {
        options.frameSize = stage::Size(640, 1136);
        options.policy = stage::ResolutionPolicy::FIXED_WIDTH;
    }
    return options;
}

// One per test process: the page manager is created once and kept for the run.
class BookRun {
public:
    explicit BookRun(const std::string& device = "ipad") : h(bookOptions(device)) {
        java::JavaRuntime::getInstance()->reset();
        site = std::make_unique<LoopbackSite>();
    }
    ~BookRun() { java::NativeAlertQueue::getInstance()->clear(); }
    BookRun(const BookRun&) = delete;
    BookRun& operator=(const BookRun&) = delete;

    ORVManager* manager() { return ORVManager::sharedORVManager(); }

    // Moves the reader to a page of a chapter named in the book description.
    void moveTo(const std::string& chapter, int page) {
        ORVBookModel* model = manager()->model;
        for (int i = 0; i < model->getNumberOfChapters(); ++i) {
            if (model->nameOfChapter(i) != chapter) continue;
            model->setCurrentChapter(i + 1);
            model->setCurrentPage(page);
            return;
        }
        ADD_FAILURE() << "no chapter " << chapter;
    }

    // Builds the scene file through the page manager and makes it the running scene.
    stage::Node* show(const std::string& scenePath) {
        stage::Scene* scene = manager()->loadSceneNamed(scenePath);
        if (!scene) return nullptr;
        h.runScene(scene);
        return manager()->currentPageNode;
    }

    stage::testing::Harness h;
    std::unique_ptr<LoopbackSite> site;
};

} // namespace orvtest
