// Picture decoding as textures are made from files and downloads: the size checks, the decoder,
// and the upload under a real GL context.
#include "FuzzSupport.h"
#include "stage/render/Image.h"
#include "stage/render/Texture2D.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine({"", true});
    auto* image = new stage::Image();
    if (image->initWithImageData(data, size)) {
        if (image->getWidth() <= 0 || image->getHeight() <= 0 || image->getWidth() > stage::Image::MAX_SIDE ||
            image->getHeight() > stage::Image::MAX_SIDE ||
            image->getDataLen() != static_cast<std::size_t>(image->getWidth()) * image->getHeight() * 4)
            std::abort();
        auto* texture = new stage::Texture2D();
        if (texture->initWithImage(image)) texture->getName();
        texture->release();
    }
    image->release();
    return 0;
}
