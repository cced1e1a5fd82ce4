// Skeleton JSON through the skeleton runtime, as a skeleton view loads it: read against an atlas
// that has every region the book's skeletons name (and without an atlas), then posed and stepped
// through its animations so the data is used, not only parsed.
#include "FuzzSupport.h"
#include "SkeletonFixture.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine({"", true});
    static bool running = [] {
        stage::Director::getInstance()->runWithScene(stage::Scene::create());
        return true;
    }();
    (void)running;
    const std::string json = orvfuzz::text(data, size);
    for (skeleton::Atlas* atlas : {orvfuzz::everyBookRegion(), static_cast<skeleton::Atlas*>(nullptr)}) {
        skeleton::SkeletonJson reader(atlas);
        if (skeleton::SkeletonData* skeletonData = reader.readSkeletonData(json, "fuzz.json")) {
            orvfuzz::poseAndStep(skeletonData);
            skeletonData->release();
        }
    }
    orvfuzz::endInput();
    return 0;
}
