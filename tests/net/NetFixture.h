#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformInfo.h"
#include "runtime/json/JsonFwd.h"
#include "tests/support/TempDir.h"

namespace brimo::test {

/// A device for the reward records: a settings store, a build configuration asset and the
/// platform facts, all in a temporary directory, plus a Java side that answers the device
/// identifiers. Nothing touches the user's data.
class NetFixture : public ::testing::Test {
  protected:
    static constexpr const char* kPackage = "com.vexa.brimo";
    static constexpr const char* kVersion = "2.3.4";
    static constexpr const char* kChannel = "asset-channel";
    static constexpr const char* kAndroidId = "android-7f3a";
    static constexpr const char* kImei = "861234567890123";
    static constexpr const char* kOaid = "oaid-55aa";

    void SetUp() override;
    void TearDown() override;

    /// Leaves the Java side without any plug-in, as a device where every call fails.
    void RemoveJavaSide();

    TempDir dir_;

  private:
    // Put back afterwards for the other tests of the program.
    std::filesystem::path assetsRoot_;
    VexaGames::Utils::PlatformFacts facts_;
};

/// The keys of a JSON object, in order.
std::vector<std::string> Keys(const rt::json::Json& object);

}  // namespace brimo::test
