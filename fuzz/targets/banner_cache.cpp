// The banner cache as the banner manager reads it at start (whatever a crash or an edit left),
// rotated through as the menu does, then its pictures deleted as a newer list does: nothing
// outside the banners folder may go.
#include "FuzzSupport.h"
#include "Model/ORVBannerModel.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& h = orvfuzz::engine();
    const std::string folder = h.writablePath() + "banners/";
    const std::string cache = h.writablePath() + "banners.plist";
    const std::string outside = h.writablePath() + "keep.jpg";
    static bool made = [&] {
        std::filesystem::create_directories(folder);
        orvfuzz::writeInput(outside, nullptr, 0);
        return true;
    }();
    (void)made;
    orvfuzz::writeInput(cache, data, size);
    std::unique_ptr<ORVBannerModel> list(ORVBannerModel::createBannerFromPlist(cache, folder));
    for (std::size_t i = 0; i <= list->getImagesAmount(); ++i) {
        if (!list->hasNextImage()) list->restartImageIterator();
        list->nextImage();
    }
    list->removeLocalInfo();
    if (!std::filesystem::exists(outside)) std::abort();
    orvfuzz::endInput();
    return 0;
}
