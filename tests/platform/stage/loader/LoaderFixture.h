#pragma once
// A headless harness whose resources are the loader's fixture scene files.

#include "stage/io/FileUtils.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<stage::testing::Harness>();
        stage::FileUtils* files = stage::FileUtils::getInstance();
        files->setDefaultResourceRootPath(stage::testing::Harness::sourceDir() +
                                          "/tests/platform/stage/loader/fixtures/");
        files->purgeCachedEntries();
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& line : harness->logs().lines())
                std::cerr << "log: " << line << "\n";
        harness.reset();
    }

    // Writes a scene file into the writable folder and returns its absolute path.
    std::string writeScene(const std::string& name, const std::string& text) {
        const std::string path = harness->writablePath() + name;
        EXPECT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(text, path));
        return path;
    }

    std::unique_ptr<stage::testing::Harness> harness;
};
