// What a build of a page again does not do again: parse its particle files, render its texts.

#include "stage/io/FileUtils.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/render/Image.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace stage;

TEST(BuildCache, AParticleFileIsParsedOncePerProcess) {
    stage::testing::Harness harness;
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    Image::savePNG(harness.resourceRoot() + "spark.png", px.data(), 4, 4, false);
    ValueMap d;
    d["maxParticles"] = 20;
    d["emissionRate"] = 10.0f;
    d["duration"] = -1.0f;
    d["particleLifespan"] = 1.0f;
    d["textureFileName"] = "spark.png";
    const std::string file = harness.resourceRoot() + "smoke.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(d, file));
    ParticleSystem* first = ParticleSystem::create("smoke.plist");
    ASSERT_NE(first, nullptr);
    // Gone from the disk, the definition is still known; a purge forgets it.
    std::filesystem::remove(file);
    ParticleSystem* second = ParticleSystem::create("smoke.plist");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTotalParticles(), first->getTotalParticles());
    ParticleSystem::purgeDefinitionCache();
    EXPECT_EQ(ParticleSystem::create("smoke.plist"), nullptr);
}

TEST(BuildCache, ATextIsRenderedOnceWhileALabelShowsIt) {
    stage::testing::Harness harness;
    Label* a = Label::createWithSystemFont("The Cask of Amontillado", "", 30);
    Label* b = Label::createWithSystemFont("The Cask of Amontillado", "", 30);
    Label* other = Label::createWithSystemFont("The Cask of Amontillado", "", 31);
    ASSERT_TRUE(a && b && other && a->getTexture());
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getContentSize(), b->getContentSize());
    EXPECT_NE(other->getTexture(), a->getTexture());
    // Once no label shows it, a purge lets it go.
    WeakPtr<Texture2D> shared(a->getTexture());
    harness.step(1); // the labels go with the frame's pool
    EXPECT_NE(shared.get(), nullptr);
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(shared.get(), nullptr);
}
