// A text atlas through the skeleton runtime: parsed with its pages, then a skeleton of the demo
// book read against it, posed and stepped when every region it names was found.
#include "FuzzSupport.h"
#include "SkeletonFixture.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine({"", true});
    static const std::string skeletonJson = [] {
        stage::Director::getInstance()->runWithScene(stage::Scene::create());
        return stage::FileUtils::getInstance()->getStringFromFile(orvfuzz::sourceDir() +
                                                                  "book/Spines/alone/p2/spine_alone_p2_madre.json");
    }();
    skeleton::Atlas* atlas =
        skeleton::Atlas::createFromText(orvfuzz::text(data, size), orvfuzz::scratch(), "fuzz.atlas", orvfuzz::madeUpPage);
    if (atlas) {
        for (const skeleton::AtlasRegion& region : atlas->getRegions())
            atlas->findRegion(region.name);
        skeleton::SkeletonJson reader(atlas);
        if (skeleton::SkeletonData* skeletonData = reader.readSkeletonData(skeletonJson, "madre.json")) {
            orvfuzz::poseAndStep(skeletonData);
            skeletonData->release();
        }
    }
    orvfuzz::endInput();
    return 0;
}
