/*
 * Builds the surroundings of the tracking tests: an engine with HTTP and Java messages, a bridge
 * with recording plugin methods, fakes for five vendor clients and a local server for event
 * reports. Fakes and recorders write a line per call into one CallLog, so tests can check the
 * order across vendors. Preferences, configuration and vendor clients are shared by the whole
 * process, so the constructor resets state before it builds anything and the destructor clears it
 * again, with the engine going first while the fakes are still installed.
 */
#include "tests/tracking/TrackingTestSupport.h"

#include "config/GameConfigHelper.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "platform/ErrorReport.h"
#include "platform/GamePlugin.h"
#include "runtime/java/JavaMessages.h"
#include "runtime/net/Http.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/storage/Prefs.h"
#include "tracking/EventReport.h"
#include "tracking/VexaDataTracker.h"

namespace brimo::test {

using rt::java::Arg;
using rt::java::JavaArgs;
using rt::java::JavaValue;

// Searching backwards from position 0 can match only at the start of a line, so this is a plain
// prefix test. The order of the calls is kept, and an empty prefix returns all lines.
std::vector<std::string> CallLog::Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Keeps three cases apart: no map gives "(no map)", an empty map gives empty text, and an entry
// without a value gives "(absent)", as in "canShow=True,numCount=(absent)".
std::string Describe(const std::optional<EventParameters>& parameters) {
    if (!parameters) return "(no map)";
    std::string out;
    for (const auto& [key, value] : *parameters) {
        if (!out.empty()) out += ",";
        out += key + "=" + (value ? *value : "(absent)");
    }
    return out;
}

namespace {

std::string Join(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    // The right side is built before it is appended, so out.empty() is true only for the first
    // pair: {a,1},{b,} gives "a=1,b=".
    for (const auto& [k, v] : values) out += (out.empty() ? "" : ",") + k + "=" + v;
    return out;
}

struct TalkingDataFake : sdk::TalkingData {
    // Refers to the fixture's log, which has to outlive the fake.
    CallLog& log;
    explicit TalkingDataFake(CallLog& l) : log(l) {}
    void SetLogEnabled(bool on) override {
        // to_string writes a bool as 1 or 0, which is what the expected lines contain.
        log.Add("TD.SetLogEnabled(" + std::to_string(on) + ")");
    }
    void SessionStarted(const std::string& key, const std::string& channel) override {
        log.Add("TD.SessionStarted(" + key + "," + channel + ")");
    }
    void SetExceptionReportEnabled(bool on) override {
        log.Add("TD.SetExceptionReportEnabled(" + std::to_string(on) + ")");
    }
    void OnEvent(const std::string& id, const std::string& label, const Values& v) override {
        log.Add("TD.OnEvent(" + id + "|" + label + "|" + Join(v) + ")");
    }
    // Written without bars, so a test can tell this overload from the one with label and values.
    void OnEvent(const std::string& id) override { log.Add("TD.OnEvent(" + id + ")"); }
    void SessionStopped() override { log.Add("TD.SessionStopped"); }
};

struct AppsFlyerFake : sdk::AppsFlyer {
    CallLog& log;
    explicit AppsFlyerFake(CallLog& l) : log(l) {}
    void setAppsFlyerKey(const std::string& k) override {
        log.Add("AF.setAppsFlyerKey(" + k + ")");
    }
    void setAppID(const std::string& id) override { log.Add("AF.setAppID(" + id + ")"); }
    void init(const std::string& name) override { log.Add("AF.init(" + name + ")"); }
    void trackRichEvent(const std::string& name, const Values* v) override {
        std::optional<EventParameters> p;
        if (v) {
            // Makes the map exist even if v has no entries; otherwise an empty map would be logged
            // like a null one.
            p.emplace();
            for (const auto& [key, value] : *v) p->Set(key, value);
        }
        log.Add("AF.trackRichEvent(" + name + "|" + Describe(p) + ")");
    }
};

struct RangersFake : sdk::RangersAppLog {
    CallLog& log;
    explicit RangersFake(CallLog& l) : log(l) {}
    void init(const std::string& id, const std::string& channel) override {
        log.Add("RA.init(" + id + "," + channel + ")");
    }
    void setLogEnabled(bool on) override {
        log.Add("RA.setLogEnabled(" + std::to_string(on) + ")");
    }
    void setPlayTrackingEnabled(bool on) override {
        log.Add("RA.setPlayTrackingEnabled(" + std::to_string(on) + ")");
    }
};

struct ReyunFake : sdk::ReyunTracking {
    CallLog& log;
    explicit ReyunFake(CallLog& l) : log(l) {}
    void Init(const std::string& key, const std::string& channel) override {
        log.Add("RY.Init(" + key + "," + channel + ")");
    }
};

struct AdjustFake : sdk::AdjustSdk {
    CallLog& log;
    // Refers to adjustConfig in FakeVendors, through which a test can read the started
    // configuration and call its log delegate.
    std::optional<sdk::AdjustConfig>& started;
    AdjustFake(CallLog& l, std::optional<sdk::AdjustConfig>& s) : log(l), started(s) {}
    void AttachTo(rt::SceneObject& host) override { log.Add("AJ.AttachTo(" + host.name() + ")"); }
    void start(const sdk::AdjustConfig& config) override {
        // Stores a copy, so the test does not depend on how long the caller keeps its
        // configuration.
        started = config;
        log.Add("AJ.start(" + config.appToken + ")");
    }
    void trackEvent(const sdk::AdjustEvent& e) override {
        log.Add("AJ.trackEvent(" + e.eventToken + "|" + Join(e.partnerParameters) + ")");
    }
};

}  // namespace

// The fakes are only tied to the log and to adjustConfig here; nothing is written before a client
// is called.
FakeVendors::FakeVendors(CallLog& log)
    : talkingData(std::make_shared<TalkingDataFake>(log)),
      appsFlyer(std::make_shared<AppsFlyerFake>(log)),
      rangers(std::make_shared<RangersFake>(log)),
      reyun(std::make_shared<ReyunFake>(log)),
      adjust(std::make_shared<AdjustFake>(log, adjustConfig)) {
    sdk::TalkingData::SetClient(talkingData);
    sdk::AppsFlyer::SetClient(appsFlyer);
    sdk::RangersAppLog::SetClient(rangers);
    sdk::ReyunTracking::SetClient(reyun);
    sdk::AdjustSdk::SetClient(adjust);
}

// Empties the shared client slots, so that no later test reaches a fake whose log is gone.
FakeVendors::~FakeVendors() {
    sdk::TalkingData::SetClient(nullptr);
    sdk::AppsFlyer::SetClient(nullptr);
    sdk::RangersAppLog::SetClient(nullptr);
    sdk::ReyunTracking::SetClient(nullptr);
    sdk::AdjustSdk::SetClient(nullptr);
}

// Saves the platform facts before the set-up can change them; the destructor puts them back.
TrackingTest::TrackingTest() : facts_(VexaGames::Utils::PlatformInfo::Get()) {
    rt::Prefs::Instance().DeleteAll();
    VexaGames::Config::GameConfigHelper::Reset();
    VexaGames::BuildTools::Config::AppConfig::ResetInstance();
    VexaDataTracker::ResetStatics();
    engine = std::make_unique<rt::Engine>();
    engine->AddSystem(std::make_unique<rt::HttpSystem>());
    engine->AddSystem(std::make_unique<rt::java::JavaMessageSystem>());
    bridge = std::make_unique<BridgeScope>();

    brimo::DesktopPluginSettings settings;
    settings.lang = "en";
    settings.dataDir = dir.path();
    // Collects tips in a list that tests can compare, instead of showing them.
    settings.showTip = [this](const std::string& t) { tips.push_back(t); };
    brimo::RegisterDesktopPlugins(*bridge->backend, settings);
    // Asks for the configuration at every call, so ServerConfig() can turn tips on and off within
    // a test. Without a configuration they are off.
    VexaGames::Utils::GamePlugin::SetNativeTipsSwitch([] {
        auto config = VexaGames::Config::GameConfigHelper::Instance();
        return config && config->shouldOpenNativeTips();
    });

    auto& be = *bridge->backend;
    const std::string td = "cn.vexa.plugin.ThinkingDataPlugin";
    // Argument 0 is the activity object, logged by its class name; the other three are texts: key,
    // address and user id.
    be.RegisterStatic(td, "init", [this](const JavaArgs& a) {
        calls.Add("TDP.init(" + Arg<rt::java::JavaObjectPtr>(a, 0, "init")->ClassName() + "," +
                  Arg<std::string>(a, 1, "init") + "," + Arg<std::string>(a, 2, "init") + "," +
                  Arg<std::string>(a, 3, "init") + ")");
        return JavaValue();
    });
    // The properties may be empty text, which gives a line such as "TDP.track(ad_show|)".
    be.RegisterStatic(td, "track", [this](const JavaArgs& a) {
        calls.Add("TDP.track(" + Arg<std::string>(a, 0, "track") + "|" +
                  Arg<std::string>(a, 1, "track") + ")");
        return JavaValue();
    });
    be.RegisterStatic(td, "userSet", [this](const JavaArgs& a) {
        calls.Add("TDP.userSet(" + Arg<std::string>(a, 0, "userSet") + ")");
        return JavaValue();
    });
    auto ah = std::make_shared<rt::java::NativeJavaObject>(VexaDataTracker::kAHPluginClass);
    ah->Define("init", [this](const JavaArgs&) {
        calls.Add("AH.init");
        return JavaValue();
    });
    // Reads ahParams when it is called, so a test can still change the answer after construction.
    ah->Define("getAHParams", [this](const JavaArgs&) {
        calls.Add("AH.getAHParams");
        return JavaValue(ahParams);
    });
    // Every call returns the same object; the lambda's own shared pointer keeps it alive as long
    // as the registration.
    be.RegisterStatic(VexaDataTracker::kAHPluginClass, "getInstance",
                      [ah](const JavaArgs&) { return JavaValue(ah); });

    vendors = std::make_unique<FakeVendors>(calls);
    // Comes before Init, because the port in the address is known only once the server has bound
    // it.
    events = std::make_unique<PostPeer>();
    VexaGames::Net::EventReport::GetInstance().Init(events->Url("/"));
}

TrackingTest::~TrackingTest() {
    engine.reset();  // destroys the managers (their destroy hooks still see the fakes)
    vendors.reset();
    VexaDataTracker::ResetStatics();
    VexaDataTracker::SetDrawSource(nullptr);
    VexaGames::Net::ErrorReport::Stop();
    VexaGames::Config::GameConfigHelper::Reset();
    VexaGames::BuildTools::Config::AppConfig::ResetInstance();
    VexaGames::Utils::GamePlugin::SetNativeTipsSwitch(nullptr);
    rt::java::JavaMessages::Reset();
    rt::Prefs::Instance().DeleteAll();
    bridge.reset();
    VexaGames::Utils::PlatformInfo::Set(facts_);
}

// Returns the shared instance and not a copy, so a change counts for whatever reads the
// configuration afterwards.
VexaGames::BuildTools::Config::AppConfig& TrackingTest::App() {
    return *VexaGames::BuildTools::Config::AppConfig::Instance();
}

// Installs a copy, so a test may go on changing its own object without touching the configuration
// in force.
void TrackingTest::ServerConfig(const VexaGames::Config::DefaultGameConfig& config) {
    VexaGames::Config::GameConfigHelper::SetGameConfig(
        std::make_shared<VexaGames::Config::DefaultGameConfig>(config));
}

// Returned by value, so a test can alter single switches before it passes the result to
// ServerConfig().
VexaGames::Config::DefaultGameConfig TrackingTest::TrackerOn() {
    VexaGames::Config::DefaultGameConfig c;
    c.openDataTracker = true;
    c.openDataTrackerBase = true;
    c.openDataTrackerProbability = 1.0;
    return c;
}

void TrackingTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
}

}  // namespace brimo::test
