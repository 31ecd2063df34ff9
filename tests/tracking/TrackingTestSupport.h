#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/AppConfig.h"
#include "config/DefaultGameConfig.h"
#include "runtime/app/Engine.h"
#include "runtime/core/Component.h"
#include "sdk/AdjustSdk.h"
#include "sdk/AppsFlyer.h"
#include "sdk/RangersAppLog.h"
#include "sdk/ReyunTracking.h"
#include "sdk/TalkingData.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/PostPeer.h"
#include "tests/support/TempDir.h"
#include "tracking/DataTracker.h"

namespace brimo::test {

using VexaGames::Tracking::EventParameters;

/// Every call the fakes see, in order, as one line of text.
struct CallLog {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// Lines starting with `prefix`.
    std::vector<std::string> Starting(const std::string& prefix) const;
};

/// "a=1,b=(absent)" or "(no map)".
std::string Describe(const std::optional<EventParameters>& parameters);

/// A tracker component that records what it gets; it throws when told to.
struct RecordingTracker : rt::Component, VexaGames::Tracking::DataTracker {
    struct Event {
        std::string name, label;
        std::optional<EventParameters> parameters, atad;
    };
    CallLog* log = nullptr;
    std::string tag = "tracker";
    bool throws = false;
    std::vector<Event> events;

    void init(const std::string& p) override { Record("init(" + p + ")"); }
    void login() override { Record("login"); }
    void trackEvent(const std::string& eventName, const std::string& label,
                    const std::optional<EventParameters>& parameters,
                    const std::optional<EventParameters>& atad) override {
        Record("trackEvent(" + eventName + ")");
        events.push_back({eventName, label, parameters, atad});
    }
    void trackLevel(const std::string& type, const std::string& level) override {
        Record("trackLevel(" + type + "," + level + ")");
    }
    void userSet(const std::string& p) override { Record("userSet(" + p + ")"); }

  private:
    void Record(const std::string& what) {
        if (log) log->Add(tag + "." + what);
        if (throws) throw std::runtime_error(tag + " broke");
    }
};
struct OtherRecordingTracker : RecordingTracker {};

/// Fakes of the vendor clients writing to one CallLog.
struct FakeVendors {
    explicit FakeVendors(CallLog& log);
    ~FakeVendors();
    std::shared_ptr<sdk::TalkingData> talkingData;
    std::shared_ptr<sdk::AppsFlyer> appsFlyer;
    std::shared_ptr<sdk::RangersAppLog> rangers;
    std::shared_ptr<sdk::ReyunTracking> reyun;
    std::shared_ptr<sdk::AdjustSdk> adjust;
    /// The configuration the Adjust client was started with.
    std::optional<sdk::AdjustConfig> adjustConfig;
};

/// One run of the analytics layer: an engine, the desktop plug-ins (with fakes of the maker's
/// analytics plug-ins recording into `calls`), fake vendors, an event server, a fresh settings
/// store, build configuration and no server configuration. Everything is put back afterwards.
class TrackingTest : public ::testing::Test {
  protected:
    TrackingTest();
    ~TrackingTest() override;

    /// The build configuration, to adjust for a test.
    VexaGames::BuildTools::Config::AppConfig& App();
    /// Puts a server configuration in force.
    void ServerConfig(const VexaGames::Config::DefaultGameConfig& config);
    /// A configuration with the maker's tracker on and sampling certain.
    static VexaGames::Config::DefaultGameConfig TrackerOn();
    /// Runs frames (HTTP completions are delivered too).
    void Frames(int n = 1);

    TempDir dir;
    CallLog calls;
    std::vector<std::string> tips;
    LogLines log;
    std::unique_ptr<rt::Engine> engine;
    std::unique_ptr<BridgeScope> bridge;
    std::unique_ptr<FakeVendors> vendors;
    std::unique_ptr<PostPeer> events;
    /// What the AH plug-in answers to getAHParams.
    std::string ahParams;

  private:
    VexaGames::Utils::PlatformFacts facts_;
};

}  // namespace brimo::test
