/*
 * Follows pictures from encoded files or raw bytes through Image into Texture2D and on to GL.
 * Decoding is checked on files written with stb and on inputs that have to be rejected. The
 * texture tests cover creation before a context is current, conversion between pixel formats, and
 * filter settings that must reach the right texture.
 */
#include "RenderFixture.h"

#include <GLES2/gl2.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>

using namespace stage;
using namespace stage::test;

using TextureTest = RenderFixture;

TEST_F(TextureTest, PngDecodesPremultipliedAndJpegHasNoAlpha) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("draw-tex-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const uint8_t rgba[8] = {255, 0, 0, 128, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "a.png").c_str(), 2, 1, 4, rgba, 8));
    const uint8_t rgb[6] = {10, 200, 30, 10, 200, 30};
    ASSERT_TRUE(stbi_write_jpg((dir / "b.jpg").c_str(), 2, 1, 3, rgb, 95));

    Image png;
    ASSERT_TRUE(png.initWithImageFile((dir / "a.png").string()));
    EXPECT_TRUE(png.hasAlpha());
    EXPECT_TRUE(png.hasPremultipliedAlpha());
    // Red sits in the top byte and alpha in the lowest. Red 255 at alpha 128 premultiplies to 128,
    // hence 0x80 in both.
    EXPECT_EQ(png.getPixel(0, 0), 0x80000080u);
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile((dir / "b.jpg").string()));
    EXPECT_FALSE(jpg.hasAlpha());
    // JPEG is lossy, so the colour bytes are left out and only the alpha byte, which has to read
    // as opaque, is compared.
    EXPECT_EQ(jpg.getPixel(1, 0) & 0xffu, 0xffu);

    Image missing;
    EXPECT_FALSE(missing.initWithImageFile((dir / "none.png").string()));
    Image garbage;
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(garbage.initWithImageData(junk, sizeof junk));
    // Too wide: refused before decoding.
    const int wide = Image::MAX_SIDE + 1;
    std::vector<uint8_t> row(static_cast<size_t>(wide), 0);
    ASSERT_TRUE(stbi_write_png((dir / "wide.png").c_str(), wide, 1, 1, row.data(), wide));
    Image tooLarge;
    EXPECT_FALSE(tooLarge.initWithImageFile((dir / "wide.png").string()));
    // A refused image must not report the size it was refused for.
    EXPECT_EQ(tooLarge.getWidth(), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(TextureTest, TextureMadeWithoutAContextUploadsWhenOneIsCurrent) {
    GLDevice::getInstance()->setCurrentContext(0);
    Texture2D* texture = solidTexture(4, 2, {0, 255, 0, 255});
    // The size is known from the image, but without a context there is no GL name yet.
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(texture->getContentSize(), Size(4, 2));
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_NE(texture->getName(), 0u);
    renderer->beginFrame();
    quad(Rect(0, 0, 64, 64), texture, spriteState());
    frame();
    expectNear(pixel(32, 32), {0, 255, 0, 255});
}

TEST_F(TextureTest, FormatsConvertFromImages) {
    Image image;
    const uint8_t px[4] = {255, 128, 0, 255};
    ASSERT_TRUE(image.initWithRawData(px, 1, 1, true));
    for (auto format : {Texture2D::PixelFormat::RGBA8888, Texture2D::PixelFormat::RGB888,
                        Texture2D::PixelFormat::RGB565, Texture2D::PixelFormat::A8}) {
        Texture2D texture;
        ASSERT_TRUE(texture.initWithImage(&image, format));
        EXPECT_EQ(texture.getPixelFormat(), format);
        EXPECT_NE(texture.getName(), 0u);
    }
    Texture2D tooSmall;
    // A 2x2 picture at four bytes a pixel needs 16 bytes and only 4 are given.
    EXPECT_FALSE(tooSmall.initWithData(px, 4, Texture2D::PixelFormat::RGBA8888, 2, 2));
}

TEST_F(TextureTest, FilterChangesReachTheirOwnTextureWhateverUnitIsActive) {
    Texture2D* a = solidTexture(2, 2, {255, 0, 0, 255});
    Texture2D* b = solidTexture(2, 2, {0, 255, 0, 255});
    GLDevice* device = GLDevice::getInstance();
    device->bindTexture(0, a->getName());
    device->bindTexture(1, b->getName()); // a sampler of a program state, as a draw leaves it
    // The last bind put b on unit 1. A filter call that went to whatever is bound there would
    // change b instead of a.
    a->setAliasTexParameters();
    auto magFilter = [](Texture2D* t) {
        GLint filter = 0;
        // Unit 3 is used by none of the binds above, so asking for a filter leaves those bindings
        // alone.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, t->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        return filter;
    };
    EXPECT_EQ(magFilter(a), GL_NEAREST);
    EXPECT_EQ(magFilter(b), GL_LINEAR);
    // The lambda moved the active unit with direct GL calls the device did not see, so its state
    // is reset before anything else uses it.
    device->resetState();
}
