/*
 * Reads atlases from fixture files and inline text and checks the parsed pages and regions, then
 * the corner offsets and texture coordinates that region and mesh attachments derive from them.
 * Textures come from a loader callback, which receives the image path and may also fill in the
 * page size; an empty loader suits tests that need only the geometry. A created atlas is put in a
 * RefPtr before the pool is drained, so the checks run on an object that the test itself holds.
 * Malformed input has to give null and a single log line that names the atlas and the reason.
 */
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "skeleton/Atlas.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"

using namespace skeleton;
using skeleton::test::fixture;
using skeleton::test::LogCapture;

namespace {

// A plain reference-counted object is enough, since the loader returns a RefPtr to stage::Ref and
// no image is decoded.
class FakeTexture : public stage::Ref {};

TEST(Atlas, ReadsPagesRegionsRotationAndTrim) {
    std::vector<std::string> loaded;
    Atlas::TextureLoader loader = [&](const std::string& path, AtlasPage&) {
        loaded.push_back(path);
        stage::RefPtr<stage::Ref> texture(new FakeTexture());
        // The RefPtr holds its own reference, so the one from new is dropped to avoid a leak.
        texture->release();
        return texture;
    };
    stage::RefPtr<Atlas> atlas = Atlas::createFromFile(fixture("hero.atlas"), loader);
    // Must come after the RefPtr has taken the atlas, or the pool could free it before the checks.
    skeleton::test::drainPool();
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const AtlasPage& page = *atlas->getPages()[0];
    EXPECT_EQ(page.name, "hero.png");
    EXPECT_EQ(page.imagePath, fixture("hero.png"));
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 32);
    EXPECT_EQ(page.filter, "Linear,Linear");
    EXPECT_TRUE(page.texture);
    // The loader is called once per page, in page order, with the full path and not just the name
    // from the file.
    EXPECT_EQ(loaded, (std::vector<std::string>{fixture("hero.png"), fixture("hero2.png")}));

    const AtlasRegion* body = atlas->findRegion("body");
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->rotate);
    // Texture coordinates are page pixels divided by the page size: x runs from 2 to 16 of 64 and
    // y from 2 to 24 of 32.
    EXPECT_FLOAT_EQ(body->u, 2.0f / 64);
    EXPECT_FLOAT_EQ(body->v, 2.0f / 32);
    EXPECT_FLOAT_EQ(body->u2, 16.0f / 64);
    EXPECT_FLOAT_EQ(body->v2, 24.0f / 32);

    // Rotated: the 12 x 16 picture covers 16 x 12 pixels of the page.
    const AtlasRegion* face = atlas->findRegion("face");
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->rotate);
    // Width and height describe the upright picture. Only the texture coordinates below use the
    // turned footprint, with the right edge at 36 and the lower edge at 14.
    EXPECT_EQ(face->width, 12);
    EXPECT_EQ(face->height, 16);
    EXPECT_EQ(face->originalWidth, 16);
    EXPECT_EQ(face->originalHeight, 20);
    EXPECT_EQ(face->offsetX, 1);
    EXPECT_EQ(face->offsetY, 2);
    EXPECT_FLOAT_EQ(face->u2, 36.0f / 64);
    EXPECT_FLOAT_EQ(face->v2, 14.0f / 32);

    const AtlasRegion* cape = atlas->findRegion("cape");
    ASSERT_TRUE(cape);
    EXPECT_EQ(cape->page, atlas->getPages()[1].get());
    EXPECT_EQ(cape->index, 3);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

TEST(Atlas, PageWithoutSizeTakesTheLoadedImageSize) {
    // Supplies the size that the text leaves out, so it has to run before the regions are divided
    // by the page size.
    Atlas::TextureLoader loader = [](const std::string&, AtlasPage& page) {
        page.width = 100;
        page.height = 50;
        return stage::RefPtr<stage::Ref>();
    };
    LogCapture log;
    stage::RefPtr<Atlas> atlas =
        Atlas::createFromText("p.png\nr\n  xy: 10, 5\n  size: 20, 10\n", "/d/", "t.atlas", loader);
    skeleton::test::drainPool();
    ASSERT_TRUE(atlas);
    const AtlasRegion* r = atlas->findRegion("r");
    // 10 / 100 = 0.1 across, and (5 + 10) / 50 = 0.3 for the lower edge.
    EXPECT_FLOAT_EQ(r->u, 0.1f);
    EXPECT_FLOAT_EQ(r->v2, 0.3f);
    // Without a line for the untrimmed size, the packed size stands in for it.
    EXPECT_EQ(r->originalWidth, 20);
    // The loader gave no texture: that is worth a line, but the atlas is usable.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("/d/p.png"), std::string::npos);
}

TEST(Atlas, RegionAttachmentUsesTrimAndRotation) {
    stage::RefPtr<Atlas> atlas = Atlas::createFromFile(fixture("hero.atlas"), Atlas::TextureLoader());
    skeleton::test::drainPool();
    ASSERT_TRUE(atlas);
    RegionAttachment region("face");
    // The same as the untrimmed size, so the corners come out in unscaled picture pixels.
    region.width = 16;
    region.height = 20;
    region.setRegion(atlas->findRegion("face"));
    // The 12 x 16 packed part starts 1 right and 2 up from the untrimmed 16 x 20 corner.
    const float corners[8] = {-7, -8, -7, 8, 5, 8, 5, -8};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(region.offsets[i], corners[i]) << i;
    // Stored turned clockwise: bottom-left of the picture is the footprint's top-left.
    const AtlasRegion* f = atlas->findRegion("face");
    const float uvs[8] = {f->u, f->v, f->u2, f->v, f->u2, f->v2, f->u, f->v2};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(region.uvs[i], uvs[i]) << i;
}

TEST(Atlas, MeshUVsMapTheUntrimmedPictureOntoATurnedTrimmedRegion) {
    stage::RefPtr<Atlas> atlas = Atlas::createFromFile(fixture("hero.atlas"), Atlas::TextureLoader());
    skeleton::test::drainPool();
    ASSERT_TRUE(atlas);
    const AtlasRegion* f = atlas->findRegion("face");
    ASSERT_TRUE(f);
    // The packed 12 x 16 part of the 16 x 20 picture spans x 1..13 and, v down, 2..18 of it.
    MeshAttachment mesh("face");
    // Coordinates within the untrimmed picture, before it is mapped to the page. The trim offset
    // counts up from the bottom while v runs down, so the top edge is 20 - 2 - 16 = 2.
    mesh.regionUVs = {1.0f / 16,  2.0f / 20,  13.0f / 16, 2.0f / 20,
                      13.0f / 16, 18.0f / 20, 1.0f / 16,  18.0f / 20};
    mesh.setRegion(f);
    // Turned clockwise: the picture's top-left, top-right, bottom-right and bottom-left land on the
    // footprint's top-right, bottom-right, bottom-left and top-left.
    const float expected[8] = {f->u2, f->v, f->u2, f->v2, f->u, f->v2, f->u, f->v};
    // Checked first, because the loop below indexes all eight values.
    ASSERT_EQ(mesh.uvs.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(mesh.uvs[i], expected[i], 1e-6) << i;
}

TEST(Atlas, MalformedAtlasesGiveNullAndOneLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    // Each reason is a part of the message that the row must produce, so a row refused for some
    // other cause still fails. For "outside page" the right edge is 4 + 8 = 12 on a page 8 wide.
    // The huge number must be refused and not wrap round to a usable one.
    const Case cases[] = {
        {"empty", "", "no pages"},
        {"only blank lines", "\n\n\n", "no pages"},
        {"field before page", "size: 4,4\n", "page image name"},
        {"bad page size", "p.png\nsize: big\n", "bad page size"},
        {"region without xy", "p.png\nr\n  size: 2, 2\n", "no xy or size"},
        {"bad number", "p.png\nr\n  xy: 1, x\n  size: 2, 2\n", "bad xy"},
        {"trailing junk", "p.png\nr\n  xy: 1, 2, 3\n  size: 2, 2\n", "bad xy"},
        {"bad rotate", "p.png\nr\n  rotate: maybe\n", "bad rotate"},
        {"outside page", "p.png\nsize: 8,8\nr\n  xy: 4, 4\n  size: 8, 2\n", "outside its page"},
        {"rotated outside page", "p.png\nsize: 8,8\nr\n  rotate: true\n  xy: 0, 0\n  size: 2, 9\n",
         "outside"},
        {"negative size", "p.png\nr\n  xy: 0, 0\n  size: -2, 2\n", "negative"},
        {"escaping image", "../secret.png\n", "outside the atlas folder"},
        {"absolute image", "/etc/x.png\n", "outside the atlas folder"},
        {"huge number", "p.png\nr\n  xy: 99999999999999999999, 0\n  size: 1, 1\n", "bad xy"},
    };
    for (const Case& c : cases) {
        // A fresh capture per row keeps the count of lines to that row.
        LogCapture log;
        Atlas* atlas = Atlas::createFromText(c.text, "", "broken.atlas", Atlas::TextureLoader());
        EXPECT_EQ(atlas, nullptr) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find("broken.atlas"), std::string::npos) << c.name;
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << c.name << ": " << log.lines[0];
    }
    LogCapture log;
    // An unreadable file is reported in the same way as bad text: null and one line with its name.
    EXPECT_EQ(Atlas::createFromFile(fixture("missing.atlas")), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("missing.atlas"), std::string::npos);
}

TEST(Atlas, AcceptsWindowsLineEndingsAndSubfolders) {
    // A carriage return left on a line would end up in the image path and in the region name, and
    // both checks below would fail. The subfolder is kept and appended to the given folder.
    stage::RefPtr<Atlas> atlas = Atlas::createFromText(
        "img/p.png\r\nsize: 4,4\r\nr\r\n  xy: 0, 0\r\n  size: 4, 4\r\n", "/a/", "crlf", {});
    skeleton::test::drainPool();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPages()[0]->imagePath, "/a/img/p.png");
    EXPECT_TRUE(atlas->findRegion("r"));
}

} // namespace
