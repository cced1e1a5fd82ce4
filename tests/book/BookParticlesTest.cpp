// The book's particle definitions load through the engine's particle system, with their pictures, and
// hold what the pages rely on.

#include "BookReader.h"

#include "stage/nodes/ParticleSystem.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

stage::testing::HarnessOptions bookHarness() {
    stage::testing::HarnessOptions options;
    options.resourceRoot = booktest::bookDir();
    return options;
}

} // namespace

TEST(BookParticles, EveryDefinitionLoadsWithItsPictureAndEmits) {
    stage::testing::Harness harness(bookHarness());
    int definitions = 0;
    for (const auto& e : std::filesystem::directory_iterator(booktest::path("Particles"))) {
        if (e.path().extension() != ".plist") continue;
        const std::string file = "Particles/" + e.path().filename().string();
        SCOPED_TRACE(file);
        ++definitions;
        stage::ParticleSystem* system = stage::ParticleSystem::create(file);
        ASSERT_NE(system, nullptr);
        EXPECT_NE(system->getTexture(), nullptr);
        // As the pages pre-warm them (a burst that has already ended counts too).
        int most = 0;
        for (int i = 0; i < 400; ++i) {
            system->update(0.1f);
            most = std::max(most, system->getParticleCount());
        }
        EXPECT_GT(most, 0);
    }
    EXPECT_EQ(definitions, 14);
}

TEST(BookParticles, WhatThePagesRelyOn) {
    stage::testing::Harness harness(bookHarness());
    // The scratch dust is a short burst that ends by itself.
    stage::ParticleSystem* dust = stage::ParticleSystem::create("Particles/particula_scratch.plist");
    ASSERT_NE(dust, nullptr);
    EXPECT_FLOAT_EQ(dust->getDuration(), 0.3f);
    // The page sets both fog colours with alpha 0: only the alpha variance shows it.
    stage::ParticleSystem* fog = stage::ParticleSystem::create("Particles/valdemar_p26_fog.plist");
    ASSERT_NE(fog, nullptr);
    EXPECT_GT(fog->getStartColorVar().a, 0.0f);
    // The page halves the candle's start colour: it must start bright and opaque.
    stage::ParticleSystem* candle = stage::ParticleSystem::create("Particles/credits_p2_candle.plist");
    ASSERT_NE(candle, nullptr);
    EXPECT_FLOAT_EQ(candle->getStartColor().a, 1.0f);
    EXPECT_GE(candle->getStartColor().r, 0.8f);
}
