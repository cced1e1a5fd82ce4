// Limits on content: what a scene file, a text or a picture may ask for, with the loader and the
// scene-file check agreeing on what is refused.
#include "stage/io/FileUtils.h"
#include "stage/loader/SceneCheck.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/render/Image.h"
#include "stage/render/GLDevice.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextRasterizer.h"
#include "stage/testing/GLHarness.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace stage;
namespace fs = std::filesystem;

namespace {

// Scene files written into the harness's own resource folder.
class SceneFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = h.resourceRoot() + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string node(const std::string& cls, const std::string& fields = "") {
        return "{\"class\":\"" + cls + "\"" + (fields.empty() ? "" : "," + fields) + "}";
    }
    static std::string scene(const std::string& root) { return "{\"version\":1,\"root\":" + root + "}"; }
    // A file whose root has `count` children nesting `file` each.
    std::string fanOut(const std::string& name, int count, const std::string& file) {
        std::string children;
        for (int i = 0; i < count; ++i)
            children += (i ? "," : "") + node("ProjectNode", "\"file\":\"" + file + "\"");
        return write(name, scene(node("Node", "\"children\":[" + children + "]")));
    }
    std::vector<SceneCheck::Issue> check(const std::string& path) {
        SceneCheck sceneCheck;
        sceneCheck.addResourceRoot(h.resourceRoot());
        return sceneCheck.checkFile(path);
    }
    static bool mentions(const std::vector<SceneCheck::Issue>& issues, const std::string& text) {
        return std::any_of(issues.begin(), issues.end(),
                           [&](const SceneCheck::Issue& i) { return i.toString().find(text) != std::string::npos; });
    }
    static std::size_t count(const Node* n) {
        std::size_t total = 1;
        for (const Node* child : n->getChildren())
            total += count(child);
        return total;
    }

    stage::testing::Harness h;
};

// A PNG whose header gives a size; its pixels are never there.
std::string pngHeader(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xff);
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return png;
}

} // namespace

// A Text node holding 10 MB once took the book past 6 GB: such a file is refused whole.
TEST_F(SceneFiles, AStringPastTheLimitRefusesTheFileNamingIt) {
    const std::string huge(10 * 1024 * 1024, 'x');
    const std::string cases[] = {
        scene(node("Text", "\"text\":\"" + huge + "\"")),
        scene(node("Node", "\"custom\":\"" + std::string(64 * 1024 + 1, 'c') + "\"")),
        scene(node("Node", "\"" + std::string(70000, 'k') + "\":1")),
    };
    for (const std::string& text : cases) {
        h.logs().clear();
        const std::string path = write("long.csb", text);
        EXPECT_EQ(SceneLoader::createNode(path), nullptr);
        EXPECT_TRUE(h.logs().contains("long.csb\": offset 0: a string longer than 65536 bytes"));
        EXPECT_TRUE(mentions(check(path), "a string longer than 65536 bytes"));
    }
    // Right at the limit it loads.
    EXPECT_NE(SceneLoader::createNode(write("at.csb", scene(node("Text", "\"text\":\"" + std::string(65536, 'y') + "\"")))),
              nullptr);
}

// Whatever text reaches a label, its picture stays within the side limit and is made quickly.
TEST(TextLimits, ALabelsPictureIsCutAtTheSideLimit) {
    stage::testing::Harness h;
    struct Case {
        std::string text;
        float width, height;
    };
    const Case cases[] = {
        {std::string(1 << 20, 'W'), 0, 0},          // one line a million glyphs long
        {[] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += "line\n";
             return s;
         }(),
         0, 0},                                     // a hundred thousand lines
        {std::string(200000, 'a') + " b", 300, 0},  // wrapped into thousands of lines
        {"short", 1e30f, 1e30f},                    // dimensions past every limit
    };
    for (const Case& c : cases) {
        h.logs().clear();
        Label* label = Label::createWithSystemFont(c.text, "", 24);
        ASSERT_NE(label, nullptr);
        if (c.width > 0 || c.height > 0) label->setDimensions(c.width, c.height);
        const Size size = label->getContentSize();
        EXPECT_LE(size.width, TextRasterizer::MAX_SIDE);
        EXPECT_LE(size.height, TextRasterizer::MAX_SIDE);
        EXPECT_GT(size.width, 0);
        EXPECT_TRUE(h.logs().contains("TextRasterizer: a text of")) << c.text.size();
    }
}

TEST(TextureLimits, ATextureLargerThanTheGLMaximumIsRefused) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(32, 32);
    stage::testing::GLHarness h(options);
    if (!h.hasGL()) GTEST_SKIP() << "no GL";
    const int most = GLDevice::getInstance()->getMaxTextureSize();
    ASSERT_GT(most, 0);
    const std::vector<uint8_t> row(static_cast<std::size_t>(most) + 1, 0xff);
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithData(row.data(), row.size(), Texture2D::PixelFormat::A8, most + 1, 1));
    EXPECT_FALSE(texture->initEmpty(1, most + 1, Texture2D::PixelFormat::RGBA8888));
    EXPECT_TRUE(texture->initWithData(row.data(), row.size(), Texture2D::PixelFormat::A8, most, 1));
    EXPECT_NE(texture->getName(), 0u);
    texture->release();
    EXPECT_EQ(h.logs().count("is larger than the GL maximum of " + std::to_string(most)), 2u);

    // A text as wide as it can be still gets a picture the context can take.
    EXPECT_LE(TextRasterizer::sideLimit(), most);
    Label* label = Label::createWithSystemFont(std::string(1 << 16, 'W'), "", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getContentSize().width, static_cast<float>(TextRasterizer::sideLimit()));
}

// Ten files of ten files of ten single nodes: 1111 nodes, each nested scene counted once.
TEST_F(SceneFiles, NestedFilesCountEachNodeOnce) {
    write("leaf.csb", scene(node("Node")));
    fanOut("mid.csb", 10, "leaf.csb");
    fanOut("upper.csb", 10, "mid.csb");
    const std::string top = fanOut("top.csb", 10, "upper.csb");
    Node* root = SceneLoader::createNode(top);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(count(root), 1111u);
    EXPECT_TRUE(check(top).empty());

    // 13 x 13 x 13 is past the limit: both refuse it.
    fanOut("mid13.csb", 13, "leaf.csb");
    fanOut("upper13.csb", 13, "mid13.csb");
    const std::string wide = fanOut("top13.csb", 13, "upper13.csb");
    EXPECT_EQ(SceneLoader::createNode(wide), nullptr);
    EXPECT_TRUE(h.logs().contains("the scene makes more than 2000 nodes"));
    EXPECT_TRUE(mentions(check(wide), "the scene makes more than 2000 nodes"));
}

// What the loader leaves out or refuses at run time, the check reports.
TEST_F(SceneFiles, TheCheckReportsWhatTheLoaderRefuses) {
    {
        std::ofstream(h.resourceRoot() + "huge.png", std::ios::binary) << pngHeader(20000, 10);
    }
    fs::create_directories(h.resourceRoot() + "folder.csb");
    write("self.csb", scene(node("Node", "\"children\":[" + node("ProjectNode", "\"file\":\"self.csb\"") + "]")));
    for (int i = 0; i < 17; ++i)
        write("chain" + std::to_string(i) + ".csb",
              scene(i == 16 ? node("Node") : node("ProjectNode", "\"file\":\"chain" + std::to_string(i + 1) + ".csb\"")));
    struct Case {
        std::string name;
        std::string root;
        std::string loaderSays, checkSays;
    };
    const Case cases[] = {
        {"picture", node("Sprite", "\"name\":\"big\",\"file\":\"huge.png\""), "picture \"huge.png\" cannot be shown",
         "over the picture limit"},
        {"nests-a-folder", node("Node", "\"children\":[" + node("ProjectNode", "\"name\":\"f\",\"file\":\"folder.csb\"") + "]"),
         "no node", "a folder where a file should be"},
        {"self", node("Node", "\"children\":[" + node("ProjectNode", "\"file\":\"self.csb\"") + "]"),
         "includes itself", "includes itself"},
        {"chain", node("ProjectNode", "\"file\":\"chain0.csb\""), "nested more than 16 deep", "nested more than 16 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.logs().clear();
        const std::string path = write(c.name + ".csb", scene(c.root));
        SceneLoader::createNode(path);
        EXPECT_TRUE(h.logs().contains(c.loaderSays));
        EXPECT_TRUE(mentions(check(path), c.checkSays));

    }
    // A folder named like a scene file, met by the check of a folder.
    SceneCheck folderCheck;
    folderCheck.addResourceRoot(h.resourceRoot());
    EXPECT_TRUE(mentions(folderCheck.checkFolder(h.resourceRoot()), "folder.csb: (document): a folder where a scene file should be"));
}

// A particle definition asking for absurd counts, factors and colours makes a working system.
TEST_F(SceneFiles, AParticleDefinitionPastEveryRangeIsBrought) {
    const std::vector<uint8_t> white(4 * 4 * 4, 0xff);
    ASSERT_TRUE(Image::savePNG(h.resourceRoot() + "dot.png", white.data(), 4, 4, false));
    ValueMap definition{{"maxParticles", Value(1e12)},      {"blendFuncSource", Value(-70)},
                        {"blendFuncDestination", Value(1e30)}, {"emitterType", Value(-1e38)},
                        {"startColorRed", Value(3e38)},      {"finishColorRed", Value(-3e38)},
                        {"particleLifespan", Value(1e-30)},  {"speed", Value(1e300)},
                        {"textureFileName", Value("dot.png")}};
    ParticleSystem* system = ParticleSystem::createWithDictionary(definition, h.resourceRoot());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), ParticleSystem::MAX_PARTICLES);
    EXPECT_TRUE(h.logs().contains("it gets 10000, the most a system has"));
    system->update(0.5f);
    EXPECT_LE(system->getParticleCount(), ParticleSystem::MAX_PARTICLES);
}
