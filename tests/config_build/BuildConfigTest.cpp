/*
 * Checks that the ad submodule path survives a save and a read through a small JSON file, and that
 * a missing or malformed file reads as no value.
 */
#include "config/BuildConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using VexaGames::BuildTools::Config::BuildConfig;

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BuildConfigTest, AdSubmodulePathLivesNextToTheDataDirectory) {
    brimo::test::TempDir dir;
    VexaGames::Utils::PlatformFacts facts;
    // The file goes into the parent of this directory: data is dir/data, so the file is
    // dir/DURUBuildConfig.txt. The directory itself is never created here.
    facts.persistentDataPath = dir / "data";
    brimo::test::FactsScope scope(facts);
    brimo::test::LogLines log;
    const auto file = dir / "DURUBuildConfig.txt";
    EXPECT_EQ(BuildConfig::FilePath(), file);

    EXPECT_EQ(BuildConfig::GetAdSubmodulePath(), std::nullopt);
    BuildConfig::SaveAdSubmodulePath("Assets/VexaAd");
    EXPECT_EQ(Read(file), R"({"adSubModulePath":"Assets/VexaAd"})");
    EXPECT_EQ(BuildConfig::GetAdSubmodulePath(), "Assets/VexaAd");

    std::ofstream(file) << "not json";
    EXPECT_EQ(BuildConfig::GetAdSubmodulePath(), std::nullopt);
    EXPECT_FALSE(log.lines().empty()) << "the parse failure is logged";
    // Saving replaces the malformed text, so a broken file does not block later use.
    BuildConfig::SaveAdSubmodulePath("again");
    EXPECT_EQ(BuildConfig::GetAdSubmodulePath(), "again");
}

}  // namespace
