// A downloaded banner list, as the banner manager reads it after the download, and the cache it
// becomes: whatever the list parses to must read back from the cache as it was written.
#include "FuzzSupport.h"
#include "Model/ORVBannerModel.h"
#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& h = orvfuzz::engine();
    static ORVBookModel* book = [] {
        ORVBookModel* model = ORVBookModel::create();
        ORVCurrentBook::set(model);
        return model;
    }();
    (void)book;
    const std::string folder = h.writablePath() + "banners/";
    const std::string cache = h.writablePath() + "banners.plist";

    std::string text = orvfuzz::text(data, size);
    // The manager reads the body as text, up to its first zero byte.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    std::unique_ptr<ORVBannerModel> list(ORVBannerModel::createBannerFromJson(text));
    list->setBannersFolder(folder);
    for (std::size_t i = 0; i < list->getImagesAmount(); ++i)
        list->nextImage();

    if (!list->writeToPlist(cache)) std::abort();
    std::unique_ptr<ORVBannerModel> cached(ORVBannerModel::createBannerFromPlist(cache, folder));
    if (cached->getVersion() != list->getVersion() ||
        stage::Value(cached->getImagesContainer()) != stage::Value(list->getImagesContainer()))
        std::abort();
    orvfuzz::endInput();
    return 0;
}
