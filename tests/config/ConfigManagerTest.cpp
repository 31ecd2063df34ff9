/*
 * Drives the configuration loader through whole start-ups against a loopback server and checks
 * what it announces, when, and which copy ends up in force. A test sets the server's answer, calls
 * Start, runs frames until an event arrives, then reads the recorded events and log lines. The
 * first phase tries the server and falls back on the built-in copy; the second keeps asking for
 * the server copy if the first did not get it. Preferences, helper, asset root, platform facts and
 * log are process-wide, so the fixture prepares and restores them around each test.
 */
#include "config/ConfigManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/BrimoConfig.h"
#include "config/GameConfigHelper.h"
#include "platform/GameUtils.h"
#include "platform/PlatformInfo.h"
#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/storage/Prefs.h"
#include "tests/config/ConfigPeer.h"
#include "tests/support/TempDir.h"

namespace {

using VexaGames::Config::ConfigManager;
using VexaGames::Config::GameConfigHelper;
using VexaGames::Config::IGameConfig;
using VexaGames::Config::ThirdPartyConfigLoader;
using Loader = ConfigManager<BrimoConfig>;
using Answer = brimo::test::ConfigPeer::Answer;

// The addresses of these constants identify the handlers; their values play no part. Each needs
// its own variable, since two handlers sharing an address could not be told apart on removal.
const char kLoadedKey = 0, kFailedKey = 0, kRemoteKey = 0, kHelperLoadedKey = 0,
           kHelperRemoteKey = 0;

// An empty component that gives the loader an object in the scene to run on.
struct Host : rt::Component {};

/// A document of user groups given as (label, ratio), each carrying `marker` as noAdTipsNum.
std::string Document(std::vector<std::pair<std::string, int>> groups, int marker = 15,
                     rt::json::Json extra = rt::json::Json::object()) {
    rt::json::Json doc = rt::json::Json::object();
    doc["configs"] = rt::json::Json::array();
    for (auto& [label, ratio] : groups)
        doc["configs"].push_back({{"userLabel", label},
                                  {"labelRatio", ratio},
                                  {"noAdTipsNum", marker},
                                  {"openDebugLog", false}});
    // Extra keys land beside "configs" at the top level, not inside a group, and replace a key of
    // the same name. The hook test passes enableConfigLoader and configLoaderTimeout this way.
    for (auto& [k, v] : extra.items()) doc[k] = v;
    return doc.dump();
}

// One handler call. The frame number proves that two calls came from the same step, and the
// simulated time measures the gaps between repeated attempts.
struct Event {
    std::string what;
    std::string label;
    std::int64_t frame;
    float time;
};

class ConfigManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::Prefs::Init(dir / "prefs.db");
        GameConfigHelper::Reset();
        // The root and the platform facts are saved before a test can change them, because
        // TearDown puts back exactly these values.
        originalRoot = rt::Assets::Root();
        facts = VexaGames::Utils::PlatformInfo::Get();
        auto f = facts;
        // A fixed version makes the request address predictable: the address test expects v=2.3.4.
        f.version = "2.3.4";
        VexaGames::Utils::PlatformInfo::Set(f);
        logId =
            rt::Log::AddListener([this](const std::string& m, const std::string&, rt::LogType t) {
                // The lock guards the list against log lines written from other threads while a
                // test is reading it.
                std::lock_guard lock(logMutex);
                logs.push_back({m, t, rt::Time::time()});
            });
        engine.AddSystem(std::make_unique<rt::HttpSystem>());
        // The helper's handlers are static and capture this fixture, so they must be dropped
        // before it is destroyed; the Reset in TearDown does that.
        GameConfigHelper::SetonConfigLoadedEvent(GameConfigHelper::Handler::Lambda(
            &kHelperLoadedKey, [this](const IGameConfig& c) { Record("helper loaded", c); }));
        GameConfigHelper::SetonRemoteConfigLoadedEvent(GameConfigHelper::Handler::Lambda(
            &kHelperRemoteKey, [this](const IGameConfig& c) { Record("helper remote", c); }));
        // The marker tells the copies apart: 7 means the server's document is in force, 15 the
        // built-in one or the defaults. The even split lets a fresh draw land on either group.
        peer.SetDocument(Document({{"UserA", 50}, {"UserB", 50}}, 7));
    }

    void TearDown() override {
        loader.reset();  // stops the loading before the engine goes
        rt::Log::RemoveListener(logId);
        // A loaded document with openDebugLog false turns output off for the whole process, so it
        // is turned on again for the tests that follow.
        rt::Log::SetOutputEnabled(true);
        GameConfigHelper::Reset();
        rt::Assets::SetRoot(originalRoot);
        VexaGames::Utils::PlatformInfo::Set(facts);
        // Puts a default-constructed store in place of the one opened in the temporary directory,
        // so stored labels do not leak into other tests.
        rt::Prefs::Instance() = rt::Prefs();
    }

    void Record(const std::string& what, const IGameConfig& c) {
        events.push_back({what, c.getUserLabel(), rt::Time::frameNumber(), rt::Time::time()});
    }
    void Record(const std::string& what) {
        events.push_back({what, "", rt::Time::frameNumber(), rt::Time::time()});
    }
    std::vector<Event> EventsOf(const std::string& what) const {
        std::vector<Event> out;
        for (auto& e : events)
            if (e.what == what) out.push_back(e);
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e.what);
        return out;
    }

    // Every call builds a new handler around the same key. That is enough to remove one added
    // earlier, as RemovedHandlersAreNotCalled relies on.
    Loader::ConfigHandler Loaded() {
        return Loader::ConfigHandler::Lambda(&kLoadedKey,
                                             [this](const BrimoConfig& c) { Record("loaded", c); });
    }
    Loader::FailHandler Failed() {
        return Loader::FailHandler::Lambda(&kFailedKey, [this] { Record("failed"); });
    }
    Loader::ConfigHandler Remote() {
        return Loader::ConfigHandler::Lambda(&kRemoteKey,
                                             [this](const BrimoConfig& c) { Record("remote", c); });
    }

    // The loader fills {0} with the app version and {1} with the time in milliseconds.
    std::string Url() const { return peer.Url("/config/cn/GameConfig.json?v={0}&t={1}"); }

    void Start(std::shared_ptr<ThirdPartyConfigLoader> hook = nullptr) {
        loader->Init(host, Url(), Loaded(), Failed(), std::move(hook), Remote());
    }

    /// Uses a built-in copy of our own, or none when `text` is empty.
    void BuiltIn(const std::string& text) {
        // The directories are made even when no file is written, so an empty text stands for a
        // missing file under a valid root.
        rt::Assets::SetRoot(dir / "assets");
        std::filesystem::create_directories(dir / "assets/Configs/GameConfig");
        if (!text.empty()) std::ofstream(dir / "assets/Configs/GameConfig/GameConfig.json") << text;
    }

    // On the simulated clock the engine finishes every exchange before the next frame, so
    // simulated time never runs ahead of the peer.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. The limit of 3000 frames is 300 simulated seconds; after it the result is false and
        // the caller's ASSERT stops the test.
        for (int i = 0; i < maxFrames && !done(); ++i) engine.Frame();
        return done();
    }
    // Adding 0.5 before the cut to int rounds to the nearest frame: 6 s gives 60 frames even if
    // the division comes out as 59.999.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / 0.1 + 0.5)); }

    /// Simulated times of the log lines equal to `text`.
    std::vector<float> LogTimes(const std::string& text) {
        std::lock_guard lock(logMutex);
        std::vector<float> out;
        for (auto& l : logs)
            if (l.message == text) out.push_back(l.time);
        return out;
    }
    bool Logged(const std::string& text, rt::LogType type) {
        std::lock_guard lock(logMutex);
        for (auto& l : logs)
            if (l.message == text && l.type == type) return true;
        return false;
    }

    // Attempts start on frame boundaries and a failed exchange may cost a few frames more, so the
    // upper slack is 0.35 s, while 0.01 s below only absorbs float rounding. A period of 1 accepts
    // 0.99 to 1.35. Fewer than two times check nothing, so callers test the count first.
    static void ExpectGapsAbout(const std::vector<float>& times, float period) {
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], period - 0.01f) << "attempt " << i;
            EXPECT_LE(times[i] - times[i - 1], period + 0.35f) << "attempt " << i;
        }
    }

    struct LogLine {
        std::string message;
        rt::LogType type;
        float time;
    };

    // Members are built from top to bottom and destroyed in reverse, so the directory and the
    // server outlive the engine and the loader. The host is created in the engine's scene and
    // owned there, which is why the engine has to be declared before it.
    brimo::test::TempDir dir;
    brimo::test::ConfigPeer peer;
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    Host* host = engine.scene().CreateObject("ConfigHost")->AddComponent<Host>();
    std::unique_ptr<Loader> loader = std::make_unique<Loader>();
    std::vector<Event> events;
    std::mutex logMutex;
    std::vector<LogLine> logs;
    int logId = 0;
    std::filesystem::path originalRoot;
    VexaGames::Utils::PlatformFacts facts;
};

TEST_F(ConfigManagerTest, NetworkUpLoadsTheServerCopyOnceAndSkipsTheSecondPhase) {
    Start();
    EXPECT_EQ(loader->GetConfig().noAdTipsNum, 15) << "defaults until a document is parsed";
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("helper remote").empty(); }));
    // Ten more seconds give a second phase time to show itself; the single request and the missing
    // log lines below prove that none ran.
    RunSeconds(10);

    EXPECT_EQ(EventNames(),
              (std::vector<std::string>{"loaded", "helper loaded", "remote", "helper remote"}));
    EXPECT_EQ(events.front().frame, events.back().frame) << "one routine, one frame";
    EXPECT_EQ(peer.Requests(), 1);
    EXPECT_TRUE(loader->IsRemoteLoaded());
    EXPECT_EQ(loader->GetConfig().noAdTipsNum, 7);
    ASSERT_TRUE(GameConfigHelper::IsRemoteConfigLoaded());
    auto remote = GameConfigHelper::GetRemoteConfig<BrimoConfig>();
    ASSERT_TRUE(remote);
    // Comparing addresses shows that the helper shares the loader's own object instead of keeping
    // a copy.
    EXPECT_EQ(remote.get(), &loader->GetConfig());
    EXPECT_EQ(rt::Prefs::Instance().GetString("userLabel"), remote->userLabel);
    EXPECT_FALSE(rt::Log::OutputEnabled()) << "the document switches the log off";

    EXPECT_FALSE(LogTimes("Start Load Config!").empty());
    EXPECT_FALSE(LogTimes("Load Config. ReadLocal=True").empty());
    EXPECT_FALSE(LogTimes("Config Loaded!").empty());
    EXPECT_TRUE(LogTimes("Start Load Remote Config!").empty());
    EXPECT_TRUE(LogTimes("Load Config. ReadLocal=False").empty());
}

TEST_F(ConfigManagerTest, PeerDownRunsOnTheBuiltInCopyAndRetriesEverySecond) {
    peer.Down();
    // The five-argument form: no server-copy handler, yet the second phase runs.
    loader->Init(host, Url(), Loaded(), Failed(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("loaded").empty(); }));

    const std::string builtIn = EventsOf("loaded")[0].label;
    EXPECT_TRUE(builtIn == "UserA" || builtIn == "UserB") << builtIn;
    EXPECT_EQ(loader->GetConfig().userLabel, builtIn);
    EXPECT_EQ(loader->GetConfig().noAdTipsNum, 15) << "the built-in copy";
    EXPECT_FALSE(loader->IsRemoteLoaded());
    EXPECT_FALSE(GameConfigHelper::IsRemoteConfigLoaded());
    EXPECT_FALSE(GameConfigHelper::GetRemoteConfig<BrimoConfig>());
    EXPECT_TRUE(Logged("use local gameconfig!", rt::LogType::Log));
    EXPECT_TRUE(rt::Log::OutputEnabled()) << "the built-in copy keeps the log on";

    // Six seconds at a retry each second, plus the frames an attempt takes, leave room for four to
    // six attempts, hence a range instead of an exact count.
    RunSeconds(6);
    auto retries = LogTimes("Load Config. ReadLocal=False");
    EXPECT_GE(retries.size(), 4u);
    EXPECT_LE(retries.size(), 6u);
    ExpectGapsAbout(retries, 1.0f);
    EXPECT_TRUE(EventsOf("helper remote").empty());

    // Taken before the server copy arrives and read again afterwards, so the reference has to
    // survive the change of configuration.
    const BrimoConfig& before = loader->GetConfig();
    peer.Up();
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("helper remote").empty(); }));
    const std::string server = EventsOf("helper remote")[0].label;
    EXPECT_EQ(server, builtIn) << "the server copy keeps the group drawn offline";
    EXPECT_EQ(loader->GetConfig().noAdTipsNum, 7);
    EXPECT_TRUE(GameConfigHelper::IsRemoteConfigLoaded());
    EXPECT_EQ(EventsOf("loaded").size(), 1u) << "the first configuration is announced once";
    EXPECT_EQ(rt::Prefs::Instance().GetString("userLabel"), server);
    EXPECT_EQ(before.userLabel, builtIn) << "a held reference stays valid";
    EXPECT_FALSE(rt::Log::OutputEnabled());
    EXPECT_TRUE(Logged("Remote Config Loaded!", rt::LogType::Log));
}

TEST_F(ConfigManagerTest, AnswersWithoutADocumentCountAsFailures) {
    for (Answer answer : {Answer::Empty, Answer::ServerError}) {
        // The 500 answer carries the full document as its body. Its marker is 7, so the 15
        // expected below also proves that the body of an error answer is not used.
        SCOPED_TRACE(static_cast<int>(answer));
        events.clear();
        // A loader stands for one start of the app. Replacing it destroys the previous one and
        // ends its loading, so two loaders do not report into the same event list.
        loader = std::make_unique<Loader>();
        peer.SetAnswer(answer);
        Start();
        ASSERT_TRUE(RunUntil([&] { return !EventsOf("loaded").empty(); }));
        RunSeconds(2);
        EXPECT_FALSE(loader->IsRemoteLoaded());
        EXPECT_TRUE(EventsOf("remote").empty());
        EXPECT_EQ(loader->GetConfig().noAdTipsNum, 15) << "the built-in copy";
        EXPECT_FALSE(GameConfigHelper::IsRemoteConfigLoaded());
        EXPECT_TRUE(EventsOf("failed").empty());
    }
}

// A 200 answer that is no document is a failed download: the built-in copy starts the app, the
// download is retried every second, and the server copy is taken once one arrives.
TEST_F(ConfigManagerTest, AGarbledAnswerIsAFailedDownload) {
    const std::string good = Document({{"UserA", 50}, {"UserB", 50}}, 7);
    struct Case {
        const char* name;
        Answer answer;
        std::string served;
    };
    // The cases fail at different depths: the first three are not JSON, the fourth parses but
    // holds no group, the fifth has text where a number belongs, and the sixth is an array at the
    // top. For "no JSON" the server sends its own text and the empty document is not used.
    const std::vector<Case> cases = {
        {"no JSON", Answer::Garbage, ""},
        {"cut short", Answer::Document, good.substr(0, good.size() / 2)},
        {"a tip", Answer::Document, "TIPS:服务器繁忙，请稍后再试"},
        {"no configuration", Answer::Document, R"({"configs": []})"},
        {"wrong kind of value", Answer::Document, R"({"configs": [{"labelRatio": "x"}]})"},
        {"not an object", Answer::Document, "[1, 2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        {
            std::lock_guard lock(logMutex);
            // Logged and LogTimes search the whole list, so lines from the previous case would
            // otherwise satisfy the checks of this one.
            logs.clear();
        }
        // Without this the helper would still report the server copy that the previous case ended
        // with. It also drops the handlers set in SetUp, which is why "loaded" is the sole event
        // expected below.
        GameConfigHelper::Reset();
        loader = std::make_unique<Loader>();
        peer.SetAnswer(c.answer);
        peer.SetDocument(c.served);
        Start();
        ASSERT_TRUE(RunUntil([&] { return !EventsOf("loaded").empty(); }));
        RunSeconds(3);
        EXPECT_EQ(EventNames(), std::vector<std::string>{"loaded"});
        EXPECT_EQ(loader->GetConfig().noAdTipsNum, 15) << "the built-in copy";
        EXPECT_TRUE(Logged("use local gameconfig!", rt::LogType::Log));
        EXPECT_FALSE(loader->IsRemoteLoaded());
        EXPECT_GE(LogTimes("Load Config. ReadLocal=False").size(), 2u) << "retried";

        // The same loader goes on from here, so the good document has to arrive through its own
        // retries and not through a new start.
        peer.SetAnswer(Answer::Document);
        peer.SetDocument(good);
        ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
        EXPECT_EQ(loader->GetConfig().noAdTipsNum, 7);
        EXPECT_TRUE(GameConfigHelper::IsRemoteConfigLoaded());
    }
}

// A damaged built-in copy counts as none: the failure is raised on each attempt of the first
// phase, and the server copy is still taken when it comes.
TEST_F(ConfigManagerTest, ADamagedBuiltInCopyCountsAsMissing) {
    // The file exists but is cut off after the opening bracket, unlike the next test, where there
    // is no file.
    BuiltIn("{\"configs\": [");
    peer.Down();
    Start();
    RunSeconds(11);
    EXPECT_EQ(EventsOf("failed").size(), 3u) << "at 0, ~5 and ~10 s";
    EXPECT_TRUE(EventsOf("loaded").empty());
    // The shared pointer stays null until a document is accepted, whereas GetConfig answers with
    // defaults in the meantime. Code that must know whether a configuration is loaded can ask the
    // pointer.
    EXPECT_FALSE(loader->GetConfigShared());

    peer.Up();
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
    // The first configuration is announced even though it comes from the server after several
    // failures, and it is announced once.
    EXPECT_EQ(EventsOf("loaded").size(), 1u);
    EXPECT_EQ(loader->GetConfig().noAdTipsNum, 7);
}

TEST_F(ConfigManagerTest, WithoutBuiltInCopyOrNetworkTheFailureRepeatsEveryFiveSeconds) {
    BuiltIn("");
    peer.Down();
    Start();
    // Sixteen seconds reach the attempt at about 15 s even when each round runs a few frames late,
    // and end well before a fifth one.
    RunSeconds(16);
    auto failures = EventsOf("failed");
    ASSERT_EQ(failures.size(), 4u);  // at 0, ~5, ~10, ~15 s
    std::vector<float> times;
    for (auto& f : failures) times.push_back(f.time);
    ExpectGapsAbout(times, 5.0f);
    EXPECT_EQ(LogTimes("Load Config. ReadLocal=True").size(), 4u);
    EXPECT_TRUE(EventsOf("loaded").empty());
    EXPECT_EQ(loader->GetConfig().userLabel, "UserA") << "defaults meanwhile";
    EXPECT_FALSE(GameConfigHelper::GetRemoteConfig<BrimoConfig>());

    peer.Up();
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
    auto loaded = EventsOf("loaded");
    ASSERT_EQ(loaded.size(), 1u);
    // Equal frames mean that a repeated first phase took the document and announced both events in
    // one step. No second phase was needed, so its start line must be missing from the log.
    EXPECT_EQ(loaded[0].frame, EventsOf("remote")[0].frame)
        << "the first phase got the server copy";
    EXPECT_TRUE(LogTimes("Start Load Remote Config!").empty());
}

TEST_F(ConfigManagerTest, TheStoredLabelIsKeptAndTheChosenLabelIsStored) {
    // Ratios that a draw would never resolve to "B": only the stored label can pick it.
    peer.SetDocument(Document({{"A", 100}, {"B", 0}}));
    // Stored before Start, because the loader consults the stored label when it chooses a group
    // from the document.
    rt::Prefs::Instance().SetString("userLabel", "B");
    Start();
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
    EXPECT_EQ(loader->GetConfig().userLabel, "B");
    EXPECT_TRUE(Logged("UserLabel:B", rt::LogType::Log));

    events.clear();
    rt::Prefs::Instance().DeleteKey("userLabel");  // a new device
    loader = std::make_unique<Loader>();
    Start();
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
    // With no stored label the draw decides, and ratios of 100 to 0 leave "A" as the sole outcome.
    // The choice is then stored for the next start.
    EXPECT_EQ(loader->GetConfig().userLabel, "A");
    EXPECT_EQ(rt::Prefs::Instance().GetString("userLabel"), "A");
}

TEST_F(ConfigManagerTest, TheAddressCarriesTheAppVersionAndUnixMilliseconds) {
    // The two readings bracket the request, so the time in the address must lie between them.
    const std::int64_t before = VexaGames::Utils::GameUtils::CurrentTimeMillis();
    Start();
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
    const std::int64_t after = VexaGames::Utils::GameUtils::CurrentTimeMillis();
    auto queries = peer.Queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].find("v")->second, "2.3.4");
    const std::string t = queries[0].find("t")->second;
    // Milliseconds since 1970 have 13 digits at present, while seconds would have 10, so the
    // length check catches a wrong unit.
    EXPECT_EQ(t.size(), 13u) << t;
    EXPECT_GE(std::stoll(t), before);
    EXPECT_LE(std::stoll(t), after);
    EXPECT_FALSE(
        LogTimes("config url:" + peer.Url("/config/cn/GameConfig.json?v=2.3.4&t=" + t)).empty());
}

// Waits a few frames, then offers its document.
struct FakeHook : ThirdPartyConfigLoader {
    std::string document;
    std::string given;
    float timeout = -1;
    int runs = 0;
    // A coroutine: the arguments are noted before the first wait, and the three waits make the
    // loader deal with a hook that does not finish at once. Taking the text by value keeps it
    // alive across those waits.
    rt::Routine loadConfig(std::string defaultConfig, float t) override {
        ++runs;
        given = defaultConfig;
        timeout = t;
        for (int i = 0; i < 3; ++i) co_await rt::NextFrame{};
    }
    std::string getConfig() override { return document; }
};

TEST_F(ConfigManagerTest, TheConfigLoaderHookMayReplaceTheDocument) {
    struct Case {
        const char* name;
        bool enabled;
        std::string hookDocument;
        int expectedMarker;
        bool errorLogged;
    };
    // Marker 99 shows that the hook's document won and 7 that the server's was kept. An answer
    // that cannot be used costs an error line but not the configuration; a hook that is switched
    // off is not run and logs nothing.
    const std::vector<Case> cases = {
        {"replaced", true, Document({{"Hooked", 100}}, 99), 99, false},
        {"unparsable answer", true, "nonsense", 7, true},
        {"empty answer", true, "", 7, true},
        {"answer without configurations", true, R"({"configs": []})", 7, true},
        {"switched off", false, Document({{"Hooked", 100}}, 99), 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The error count belongs to the whole process and is not reset between cases, so the
        // difference is what gets tested.
        const int errorsBefore = rt::Log::ErrorCount();
        auto hook = std::make_shared<FakeHook>();
        hook->document = c.hookDocument;
        rt::json::Json extra = {{"enableConfigLoader", c.enabled}, {"configLoaderTimeout", 2.5}};
        const std::string served = Document({{"UserA", 100}}, 7, extra);
        peer.SetDocument(served);
        loader = std::make_unique<Loader>();
        Start(hook);
        ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
        EXPECT_EQ(loader->GetConfig().noAdTipsNum, c.expectedMarker);
        EXPECT_EQ(hook->runs, c.enabled ? 1 : 0);
        if (c.enabled) {
            // The hook receives the downloaded text itself, not a document written again from
            // parsed records, so the strings must match exactly.
            EXPECT_EQ(hook->given, served);
            EXPECT_FLOAT_EQ(hook->timeout, 2.5f);
        }
        EXPECT_EQ(rt::Log::ErrorCount() > errorsBefore, c.errorLogged);
        EXPECT_TRUE(EventsOf("failed").empty());
    }
}

TEST_F(ConfigManagerTest, AFailingHandlerIsLoggedAndLoadingGoesOn) {
    const char key = 0;
    // The throwing handler runs first in its step. The exception ends that step before the
    // helper's event and the log switch, while the step for the server copy still runs and reaches
    // the helper.
    loader->Init(host, Url(),
                 Loader::ConfigHandler::Lambda(
                     &key, [](const BrimoConfig&) { throw std::runtime_error("boom"); }),
                 Failed(), nullptr, Remote());
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("remote").empty(); }));
    EXPECT_TRUE(Logged("OnConfigLoadedEvent: boom", rt::LogType::Error));
    EXPECT_TRUE(EventsOf("helper loaded").empty()) << "the rest of that step is skipped";
    EXPECT_TRUE(rt::Log::OutputEnabled()) << "so is the log switch";
    EXPECT_EQ(EventsOf("helper remote").size(), 1u);
    EXPECT_TRUE(GameConfigHelper::IsRemoteConfigLoaded());
}

TEST_F(ConfigManagerTest, RemovedHandlersAreNotCalled) {
    loader->AddOnConfigLoadedEvent(Loaded());
    loader->RemoveOnConfigLoadedEvent(Loaded());  // Init below adds it once more
    loader->AddOnRemoteConfigLoadedEvent(Remote());
    loader->RemoveOnRemoteConfigLoadedEvent(Remote());
    // Neither a failure handler nor a server-copy handler is passed, so a "remote" event could
    // come only from the removed one. If the other removal had failed, "loaded" would appear
    // twice.
    loader->Init(host, Url(), Loaded(), std::nullopt, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !EventsOf("helper remote").empty(); }));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"loaded", "helper loaded", "helper remote"}));
}

}  // namespace

namespace {

// Reads the file character by character, whitespace included. A missing file gives an empty
// string, not an error.
std::string ServerDocument() {
    auto path = rt::Assets::Root() / "Configs/GameConfig/GameConfig_cn.json";
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConfigManagerTest, ADeviceKeepsItsGroupAcrossOfflineAndOnlineStarts) {
    peer.SetDocument(ServerDocument());
    std::vector<std::string> labels;
    // Even starts are offline and odd ones online, so the first label is drawn from the built-in
    // copy and must then hold for the server's document too. Preferences are left alone between
    // starts, since the stored label is what carries the group over.
    for (int start = 0; start < 8; ++start) {
        const bool online = start % 2 == 1;
        SCOPED_TRACE("start " + std::to_string(start) + (online ? " online" : " offline"));
        if (online)
            peer.Up();
        else
            peer.Down();
        rt::Random::Seed(100 + start);  // a fresh draw would differ from start to start
        // The helper's flag is static: without the reset, start 2, which is offline, would still
        // see the server copy of start 1.
        GameConfigHelper::Reset();
        events.clear();
        loader = std::make_unique<Loader>();
        Start();
        ASSERT_TRUE(RunUntil([&] { return !EventsOf("loaded").empty(); }));
        // The loader's own state tells the copies apart: their labels are the same.
        EXPECT_EQ(loader->IsRemoteLoaded(), online);
        EXPECT_EQ(GameConfigHelper::IsRemoteConfigLoaded(), online);
        labels.push_back(loader->GetConfig().userLabel);
    }
    EXPECT_EQ(std::count(labels.begin(), labels.end(), labels.front()), 8)
        << testing::PrintToString(labels);
    EXPECT_EQ(rt::Prefs::Instance().GetString("userLabel"), labels.front());
}

}  // namespace
