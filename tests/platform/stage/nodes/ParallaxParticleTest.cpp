/*
 * Checks where a parallax node places its child, and how particle systems load, emit, finish and
 * move. The particle tests share one definition, change a few keys and create the system from that
 * map or from a plist written out first. Particles advance through update() with a given time step
 * or through stepped frames; calling update() directly moves a system on without drawing it.
 */
#include "DrawScene.h"

#include "stage/io/FileUtils.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/ParticleSystem.h"

#include <cstdlib>

// Declared by hand, so it must match the library's definition: C linkage does not check the
// parameter types. The caller owns the returned buffer.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

using namespace stage;
using namespace stage::test;

using ParallaxParticleTest = DrawScene;

TEST_F(ParallaxParticleTest, ParallaxChildIsAtOffsetPlusRatioMinusOneTimesTheAncestorSum) {
    Node* page = Node::create();
    page->setPosition(100, 10);
    scene->addChild(page);
    ParallaxNode* parallax = ParallaxNode::create();
    parallax->setPosition(20, 0);
    page->addChild(parallax);
    Node* far = Node::create();
    far->setName("far");
    // The ancestor sum in x is 100 + 20 = 120, so the child sits at 5 - 0.5 * 120 = -55. In y the
    // ratio is 1, which cancels the sum and leaves the offset 6. Moving the page to 200 makes the
    // sum 220 and x = -105, applied by the next frame.
    parallax->addChild(far, 0, Vec2(0.5f, 1.0f), Vec2(5, 6));
    // Placed at insertion already.
    EXPECT_EQ(far->getPosition(), Vec2(5 + (0.5f - 1) * 120, 6));
    EXPECT_EQ(parallax->getChildByName("far"), far);
    page->setPosition(200, 10);
    harness.step(1);
    EXPECT_EQ(far->getPosition(), Vec2(5 + (0.5f - 1) * 220, 6));
}

namespace {
// The shared base: an emitter that runs until stopped, with up to 200 particles living 5 seconds
// each, hence 40 per second. Just red and alpha are set, which is why the pixel tests look for
// red.
ValueMap particleDefinition() {
    ValueMap d;
    d["maxParticles"] = 200;
    d["duration"] = -1.0f;
    d["emitterType"] = 0;
    d["particleLifespan"] = 5.0f;
    d["particleLifespanVariance"] = 0.0f;
    d["angle"] = 90.0f;
    d["angleVariance"] = 10.0f;
    d["speed"] = 5.0f;
    d["sourcePositionVariancex"] = 10.0f;
    d["sourcePositionVariancey"] = 10.0f;
    d["startParticleSize"] = 12.0f;
    d["finishParticleSize"] = -1.0f;
    d["startColorRed"] = 1.0f;
    d["startColorAlpha"] = 1.0f;
    d["finishColorRed"] = 1.0f;
    d["finishColorAlpha"] = 1.0f;
    d["blendFuncSource"] = 1;
    d["blendFuncDestination"] = 771;
    return d;
}

std::string base64(const std::vector<uint8_t>& data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Packs three bytes into 24 bits and writes them as four groups of 6. Missing bytes count
        // as zero and their places become '='. A single byte 0x4d gives 0x4d0000, whose groups 19
        // and 16 are T and Q, so the result is "TQ==".
        uint32_t v = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                     (i + 2 < data.size() ? data[i + 2] : 0);
        out += abc[v >> 18 & 63];
        out += abc[v >> 12 & 63];
        out += i + 1 < data.size() ? abc[v >> 6 & 63] : '=';
        out += i + 2 < data.size() ? abc[v & 63] : '=';
    }
    return out;
}

// A gzip member around the deflate data of a zlib stream.
std::vector<uint8_t> gzip(std::vector<uint8_t> bytes) {
    int length = 0;
    // The compressor takes a pointer to non-const data, which is why the bytes come in by value.
    unsigned char* z = stbi_zlib_compress(bytes.data(), static_cast<int>(bytes.size()), &length, 8);
    std::vector<uint8_t> out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    // Skips the two header bytes and the four checksum bytes of the zlib stream; a stream of 50
    // bytes leaves 44 of plain deflate data.
    out.insert(out.end(), z + 2, z + length - 4);
    for (int i = 0; i < 8; ++i)
        out.push_back(0); // trailer, not checked
    std::free(z);
    return out;
}
} // namespace

TEST_F(ParallaxParticleTest, PrewarmedSystemShowsLiveParticlesOnTheFirstFrame) {
    writePicture("spark.png", 8, 8, Color4B(255, 255, 255, 255));
    ValueMap d = particleDefinition();
    d["textureFileName"] = "spark.png";
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, harness.resourceRoot());
    ASSERT_NE(system, nullptr);
    system->setPosition(64, 64);
    // Runs 4 seconds before the system is in the scene. At 40 per second that is about 160
    // particles, and with a life of 5 seconds none has died yet.
    for (int i = 0; i < 40; ++i)
        system->update(0.1f);
    EXPECT_GT(system->getParticleCount(), 100);
    scene->addChild(system);
    harness.step(1);
    int lit = 0;
    // The window allows for the spread of 10 around (64, 64) and for about 20 units of upward
    // drift in 4 seconds.
    for (int y = 40; y < 100; ++y)
        for (int x = 40; x < 90; ++x)
            lit += harness.pixel(x, y).r > 200;
    EXPECT_GT(lit, 200);
}

TEST_F(ParallaxParticleTest,
       EmbeddedGzippedTextureIsUsedWhenTheFileIsMissingAndFinishedSystemsRemoveThemselves) {
    writePicture("tmp.png", 4, 4, Color4B(255, 255, 255, 255));
    // Reads back a picture just written, which gives valid PNG bytes to embed.
    std::string png = FileUtils::getInstance()->getStringFromFile("tmp.png");
    ValueMap d = particleDefinition();
    d["textureFileName"] = "not-there.png";
    d["textureImageData"] = base64(gzip(std::vector<uint8_t>(png.begin(), png.end())));
    // Emission ends after 0.5 seconds and the last particles die 0.5 seconds later. At 0.3 seconds
    // the system is still active; after 1.8 in total it is done.
    d["duration"] = 0.5f;
    d["particleLifespan"] = 0.5f;
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, harness.resourceRoot());
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->getTexture(), nullptr);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    harness.logs().clear();
    harness.stepSeconds(0.3);
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(system->getParticleCount(), 0);
    harness.stepSeconds(1.5);
    // Asks the scene, not the system, which may have been destroyed when it removed itself.
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // With neither a readable file nor embedded data there is no texture, and creation returns
    // null.
    ValueMap bad = particleDefinition();
    bad["textureFileName"] = "also-missing.png";
    EXPECT_EQ(ParticleSystem::createWithDictionary(bad, harness.resourceRoot()), nullptr);
    EXPECT_EQ(ParticleSystem::create("none.plist"), nullptr);
}

TEST_F(ParallaxParticleTest, PlistFileLoadsAndStopLetsLiveParticlesFinish) {
    writePicture("spark.png", 8, 8, Color4B(255, 255, 255, 255));
    ValueMap d = particleDefinition();
    d["textureFileName"] = "spark.png";
    d["emitterType"] = 1;
    d["maxRadius"] = 30.0f;
    d["minRadius"] = 0.0f;
    d["rotatePerSecond"] = 90.0f;
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(d, harness.resourceRoot() + "fog.plist"));
    ParticleSystem* system = ParticleSystem::create("fog.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    // The rate follows from the definition: 200 particles / 5 seconds of life = 40 per second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 40.0f);
    for (int i = 0; i < 10; ++i)
        system->update(0.1f);
    const int alive = system->getParticleCount();
    EXPECT_GT(alive, 0);
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    system->update(0.1f);
    EXPECT_LE(system->getParticleCount(), alive);
    // 6 more seconds exceed the life of 5, so even the youngest particle has died.
    for (int i = 0; i < 60; ++i)
        system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParallaxParticleTest, FreeParticlesStayInTheWorldAndRelativeOnesFollowTheEmittersParent) {
    writePicture("dot.png", 8, 8, Color4B(255, 255, 255, 255));
    ValueMap d = particleDefinition();
    d["textureFileName"] = "dot.png";
    d["maxParticles"] = 1;
    // Without speed or spread the particle has no motion of its own, so any shift on screen comes
    // from the emitter or its parent.
    d["speed"] = 0.0f;
    d["angleVariance"] = 0.0f;
    d["sourcePositionVariancex"] = 0.0f;
    d["sourcePositionVariancey"] = 0.0f;
    for (auto type : {ParticleSystem::PositionType::FREE, ParticleSystem::PositionType::RELATIVE}) {
        const bool free = type == ParticleSystem::PositionType::FREE;
        SCOPED_TRACE(free ? "free" : "relative");
        Node* layer = Node::create();
        scene->addChild(layer);
        ParticleSystem* system = ParticleSystem::createWithDictionary(d, harness.resourceRoot());
        ASSERT_NE(system, nullptr);
        system->setPositionType(type);
        system->setPosition(32, 64);
        layer->addChild(system);
        // The definition alone would give 1 / 5 = 0.2 particles per second. At 10 per second one
        // is due each 0.1 seconds, so 0.15 seconds bring out the single one allowed.
        system->setEmissionRate(10);
        system->update(0.15f); // one particle, born at (32, 64)
        ASSERT_EQ(system->getParticleCount(), 1);
        // The emitter moves away in its parent: the particle stays.
        system->setPosition(96, 64);
        expectColor(frameAt(32, 64), RED_PX);
        expectColor(harness.pixelAt(Vec2(96, 64)), BLACK_PX);
        // The parent moves down: a free particle stays, a relative one goes along.
        layer->setPosition(0, -40);
        // The parent's shift of -40 takes a relative particle from y 64 to 24. The next check
        // looks at the other height, which must be empty, so a particle drawn in both places
        // fails.
        expectColor(frameAt(32, free ? 64 : 24), RED_PX);
        expectColor(harness.pixelAt(Vec2(32, free ? 24 : 64)), BLACK_PX);
        // Removes the layer so that its particle cannot colour the pixels checked in the next
        // round.
        layer->removeFromParent();
    }
}
