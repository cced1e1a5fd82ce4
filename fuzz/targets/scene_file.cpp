// A page's scene file, loaded by the page manager as for a page turn (with every reader of the
// book registered, falling back to the not-found page), shown, and run for a few frames.
#include "BookHarness.h"
#include "FuzzSupport.h"
#include "Managers/ORVManager.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Scene.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<orvtest::BookHarness> book = [] {
        // The committed book: every scene file and text file, no pictures, so inputs are not
        // spent decoding pictures that are no parser's business here.
        orvtest::BookOptions options;
        options.open = false;
        auto opened = std::make_unique<orvtest::BookHarness>(options);
        stage::FileUtils::getInstance()->setDefaultResourceRootPath(orvfuzz::sourceDir() + "book");
        opened->launch();
        opened->waitForPage();
        return opened;
    }();
    const std::string path = orvfuzz::writeInput("page/scene.csb", data, size);
    ORVManager* manager = book->manager();
    if (stage::Scene* scene = manager->loadSceneNamed(path)) {
        stage::Director::getInstance()->replaceScene(scene);
        book->step(3);
    }
    book->logs().clear();
    return 0;
}
