// The start-up wiring on a simulated clock: its own configuration loader against a loopback
// configuration server that can be down, the red-packet layer against a loopback reward server.
#include "config/GameConfigManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/AdManager.h"
#include "config/ConfigManagerImpl.h"
#include "config/GameConfigHelper.h"
#include "net/NetworkManager.h"
#include "platform/GamePlugin.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/core/Scene.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/storage/Prefs.h"
#include "runtime/tween/TweenEngine.h"
#include "tests/config/ConfigPeer.h"
#include "tests/red_packet/RewardLayerFixture.h"

namespace {

using Json = nlohmann::json;
using vexa::RedEnvelopeManager;
using VexaGames::ad::AdManager;
using VexaGames::Config::GameConfigHelper;

// The base fixture supplies the engine, the scratch directory and the reward server's answers.
// SetUp only prepares documents and a loader. Nothing starts until a test calls Wire, so a test
// can first take the configuration server down, delete the built-in file or install a plug-in.
class GameConfigManagerTest : public brimo::test::RewardLayerFixture {
  protected:
    void SetUp() override {
        RewardLayerFixture::SetUp();
        // The helper's state is static and would leak from one test into the next, so it is
        // cleared at both ends of a test.
        GameConfigHelper::Reset();
        // Two documents told apart by label, fail interval and ad unit.
        WriteBuiltIn(Document("Local", 11, "local_reward"));
        configPeer.SetDocument(Document("Remote", 22, "remote_reward").dump());
        // The id comes back as layer->playerId, which shows that the login really ran. goldList is
        // a string holding JSON text, not a nested array.
        Answer("login/v2", {200, R"({"id": 42, "sumCash": 0, "goldList": "[1]"})"});
        loader = std::make_unique<GameConfigManager::Loader>();
    }
    void TearDown() override {
        RewardLayerFixture::TearDown();
        GameConfigHelper::Reset();
        rt::Log::SetOutputEnabled(true);  // a configuration switches it
    }

    Json Document(const std::string& label, float failInterval, const std::string& rewardUnit) {
        // The packet server address is the loopback reward server, so logins started by either
        // document can be counted with SeenAt.
        Json red = {{"isOpenRedEnvelope", true},
                    {"redPacketServerUrl", Json::array({BaseUrl()})},
                    {"getRedPacketFailInterval", failInterval}};
        Json ad = {{"adID", "debug"}, {"rewardID", rewardUnit}, {"enableSplash", false}};
        Json config = {{"userLabel", label},
                       {"labelRatio", 100},
                       {"showCommentLevel", 3},
                       {"redPacketConfig", red},
                       {"adConfigs", Json::array({ad})}};
        return {{"configs", Json::array({config})}};
    }
    void WriteBuiltIn(const Json& document) {
        // The constant has no extension; the file on disk gets ".json" added, here and wherever a
        // test removes it.
        const auto file = dir_ / "assets" / GameConfigHelper::kBuiltInConfigPath;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the whole document is on
        // disk before anything reads it.
        std::ofstream(file.string() + ".json") << document.dump();
        GameConfigHelper::Reset();  // forgets a cached built-in text
    }

    /// The layer and the wiring, as the host puts them in the scene.
    GameConfigManager* Wire() {
        layer = MakeLayer();
        auto* wiring =
            engine_->scene().CreateObject("GameConfigManager")->AddComponent<GameConfigManager>();
        // The component gets a plain pointer while the fixture keeps ownership, so the loader must
        // outlive the scene object that uses it.
        wiring->loader = loader.get();
        wiring->configUrlOverride = configPeer.Url("/config/GameConfig.json?v={0}&t={1}");
        // Each call is counted, so listenersMade tells how often the red-packet start asked for a
        // listener. The same object is handed out every time, which lets a test compare it with
        // the one the layer holds.
        wiring->redPacketListenerFactory = [this] {
            ++listenersMade;
            return listener;
        };
        return wiring;
    }

    /// The app starts again on the same settings store.
    void NewRun() {
        // The engine goes first: its scene holds the component with the plain pointer to the old
        // loader. Prefs is left untouched on purpose, since the stored values are what the second
        // run must find.
        engine_.reset();
        loader = std::make_unique<GameConfigManager::Loader>();
        // This action is static and survives the engine, so handlers from the first run would
        // still be attached in the second.
        vexa::NetworkManager::errorHandlerAction.Clear();
        // A step is 1/50 s, so the ten frames after a restart are 0.2 s of simulated time.
        engine_ = std::make_unique<rt::Engine>(std::make_unique<rt::SimulatedClock>(1.0 / 50.0));
        engine_->AddSystem(std::make_unique<rt::HttpSystem>());
        engine_->AddSystem(std::make_unique<rt::TweenEngine>());
    }

    // Mask up and down again with no pending check: the layer's standing close action runs.
    void ClosePanel() {
        layer->ChangeMaskState(true);
        layer->ChangeMaskState(false);
    }

    /// Records the rate prompts; `works` false makes the call fail as without the plug-in.
    void RatePromptPlugin(bool works) {
        // The assertion leaves only this helper, not the calling test.
        auto backend = std::dynamic_pointer_cast<rt::java::DesktopJavaBackend>(
            rt::java::JavaBridge::Backend());
        ASSERT_TRUE(backend);
        auto plugin = std::make_shared<rt::java::NativeJavaObject>(
            VexaGames::Utils::GamePlugin::kWebViewPluginClass);
        // Without the definition getInstance still returns an object, so it is the ShowComment
        // call itself that fails.
        if (works)
            plugin->Define("ShowComment", [this](const rt::java::JavaArgs&) {
                ++prompts;
                return rt::java::JavaValue();
            });
        // A later call in the same test takes the place of the earlier registration, which is how
        // a broken plug-in becomes a working one.
        backend->RegisterStatic(VexaGames::Utils::GamePlugin::kWebViewPluginClass, "getInstance",
                                [plugin](const rt::java::JavaArgs&) { return plugin; });
    }

    brimo::test::ConfigPeer configPeer;
    std::unique_ptr<GameConfigManager::Loader> loader;
    std::shared_ptr<brimo::test::RecordingListener> listener =
        std::make_shared<brimo::test::RecordingListener>();
    int listenersMade = 0;
    int prompts = 0;
    // Null until Wire runs; NewRun leaves it pointing into the destroyed engine until Wire is
    // called again.
    RedEnvelopeManager* layer = nullptr;
};

TEST_F(GameConfigManagerTest, OfflineStartRunsOnTheBuiltInCopyAndTheServerCopyRestartsNothing) {
    configPeer.Down();
    Wire();
    Frames(10);

    ASSERT_EQ(loader->GetConfig().getUserLabel(), "Local");
    EXPECT_FALSE(GameConfigHelper::IsRemoteConfigLoaded());
    AdManager* ads = AdManager::Instance();
    ASSERT_NE(ads->adapter(), nullptr) << "ads started from the built-in copy";
    // Kept as an address, because later checks ask whether the ads still hold the very same record
    // after the loader has moved on to another one.
    const VexaGames::Config::IGameConfig* adSettings = ads->GameConfig();
    EXPECT_EQ(adSettings, &loader->GetConfig());
    EXPECT_EQ(ads->FirstAdConfig()->rewardID, "local_reward");
    ASSERT_TRUE(layer->isInit) << "red packets started from the built-in copy";
    EXPECT_EQ(layer->redPacketConfig->getRedPacketFailInterval, 11);
    EXPECT_EQ(layer->redPacketListener, listener);
    EXPECT_TRUE(layer->RedEnvelope->activeOwn()) << "the layer is shown";
    EXPECT_EQ(layer->playerId, 42);
    // Remembered so that a restarted ad layer would show up as a different adapter.
    const auto adapter = ads->adapter();

    configPeer.Up();
    Frames(120);  // the background retry comes every second

    ASSERT_EQ(loader->GetConfig().getUserLabel(), "Remote");
    EXPECT_TRUE(GameConfigHelper::IsRemoteConfigLoaded());
    // The counters stand where the first start left them: the server copy replaces what the loader
    // returns, but the running layers keep the values they started with, 11 and not 22.
    EXPECT_EQ(listenersMade, 1);
    EXPECT_EQ(SeenAt("/api/login/v2").size(), 1u) << "no second login";
    EXPECT_EQ(layer->redPacketConfig->getRedPacketFailInterval, 11);
    EXPECT_EQ(ads->adapter(), adapter);
    EXPECT_EQ(ads->GameConfig(), adSettings);
    EXPECT_EQ(ads->GameConfig()->getUserLabel(), "Local") << "the built-in record stays alive";
    EXPECT_EQ(ads->FirstAdConfig()->rewardID, "local_reward");
}

TEST_F(GameConfigManagerTest, WithTheServerUpTheServerCopyStartsTheLayersOnce) {
    Wire();
    Frames(10);
    EXPECT_EQ(loader->GetConfig().getUserLabel(), "Remote");
    EXPECT_EQ(layer->redPacketConfig->getRedPacketFailInterval, 22);
    EXPECT_EQ(AdManager::Instance()->FirstAdConfig()->rewardID, "remote_reward");
    // More frames give a repeated request or a second start the chance to show up.
    Frames(60);
    EXPECT_EQ(listenersMade, 1);
    EXPECT_EQ(configPeer.Requests(), 1);
}

TEST_F(GameConfigManagerTest, TheFailureAndServerCopyEventsLeaveEverythingAsItWas) {
    // No server and no built-in copy: only the failure event comes, again and again.
    configPeer.Down();
    std::filesystem::remove(dir_ / "assets" /
                            (std::string(GameConfigHelper::kBuiltInConfigPath) + ".json"));
    GameConfigHelper::Reset();
    GameConfigManager* wiring = Wire();
    Frames(400);  // retries every 5 s

    EXPECT_FALSE(loader->IsConfigLoaded());
    BrimoConfig config;
    // Called by hand, since this event does not come by itself here. Neither handler may start a
    // layer, as the checks below confirm.
    wiring->OnConfigThirdLoad(config);
    wiring->OnConfigLoadedFaild();
    EXPECT_EQ(listenersMade, 0);
    EXPECT_FALSE(layer->isInit);
    EXPECT_TRUE(SeenAt("/api/login/v2").empty());
    EXPECT_EQ(AdManager::Instance()->adapter(), nullptr);
}

TEST_F(GameConfigManagerTest, TheRatePromptComesOnceAtTheConfiguredCountAlsoAfterARestart) {
    RatePromptPlugin(true);
    Wire();
    Frames(10);
    ASSERT_TRUE(layer->isInit);
    struct Step {
        int opened;
        int prompts;  // in all, after this close
    };
    // The level is 3: nothing after the first and second packet, the prompt after the third,
    // never again.
    for (Step s : {Step{1, 0}, Step{2, 0}, Step{3, 1}, Step{4, 1}, Step{3, 1}}) {
        // The last step returns to 3, the count that brought the prompt before, so the count
        // cannot be what holds it back this time.
        RedEnvelopeManager::SetRedPacketOpenAllCount(s.opened);
        ClosePanel();
        EXPECT_EQ(prompts, s.prompts) << "after " << s.opened << " opened";
    }
    EXPECT_TRUE(GameConfigManager::isHaveShowComment());
    EXPECT_EQ(rt::Prefs::Instance().GetInt(GameConfigManager::kShowCommentKey), 1);

    // The next run of the app reads the same store: the flag alone keeps the prompt away.
    NewRun();
    // Also renews layer, whose old object belonged to the first engine.
    Wire();
    Frames(10);
    RedEnvelopeManager::SetRedPacketOpenAllCount(9);
    ClosePanel();
    EXPECT_EQ(prompts, 1);
}

TEST_F(GameConfigManagerTest, APromptThatCouldNotBeShownIsOfferedAgain) {
    RatePromptPlugin(false);
    Wire();
    Frames(10);
    // The count stays at 3 for both closes, so the second attempt depends only on the flag, which
    // a failed call must leave unset.
    RedEnvelopeManager::SetRedPacketOpenAllCount(3);
    ClosePanel();
    EXPECT_FALSE(GameConfigManager::isHaveShowComment());
    EXPECT_TRUE(LoggedLine(rt::LogType::Error, "rate prompt not shown"));

    RatePromptPlugin(true);
    ClosePanel();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(GameConfigManager::isHaveShowComment());
}

}  // namespace
