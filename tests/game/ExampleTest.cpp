// The debug component's keys against the red-packet layer and a loopback reward server.
#include "game/example.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/GameConfigManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/core/Scene.h"
#include "runtime/input/Input.h"
#include "runtime/storage/Prefs.h"
#include "tests/red_packet/RewardLayerFixture.h"
#include "tests/support/InputFeed.h"
#include "tests/support/Offline.h"

namespace {

using vexa::RedEnvelopeManager;

class ExampleTest : public brimo::test::RewardLayerFixture {
  protected:
    void SetUp() override {
        RewardLayerFixture::SetUp();
        feed = &engine_->AddSystem(std::make_unique<brimo::test::InputFeed>());
        Answer("local/login/v2", {200, R"({"id": 7, "sumCash": 0, "goldList": "[1]"})"});
        rt::Prefs::Instance().SetString(example::kLocalServerUrlsKey,
                                        nlohmann::json::array({BaseUrl("/local")}).dump());
        rt::Prefs::Instance().SetString(example::kServerUrlsKey,
                                        nlohmann::json::array({BaseUrl("/reward")}).dump());
        layer = MakeLayer();
        // The start-up wiring's listener is the one the debug start uses too.
        auto* wiring =
            engine_->scene().CreateObject("GameConfigManager")->AddComponent<GameConfigManager>();
        wiring->loader = &loader;
        wiring->configUrlOverride = brimo::test::kOfflineConfigUrl;
        wiring->redPacketListenerFactory = [this] { return listener; };
        engine_->scene().CreateObject("example")->AddComponent<example>();
    }
    void TearDown() override {
        example::checkRedPacket = nullptr;
        example::openRedPacket = nullptr;
        example::checkGold = nullptr;
        RewardLayerFixture::TearDown();
    }

    void Press(rt::KeyCode key) {
        feed->Next([key] { rt::Input::KeyDown(key); });
        Frame();
        feed->Next([key] { rt::Input::KeyUp(key); });
        Frames(2);
    }

    brimo::test::InputFeed* feed = nullptr;
    GameConfigManager::Loader loader;
    RedEnvelopeManager* layer = nullptr;
    std::shared_ptr<brimo::test::RecordingListener> listener =
        std::make_shared<brimo::test::RecordingListener>();
};

TEST_F(ExampleTest, ShowsTheLayerAndSStartsItOnTheDebugConfiguration) {
    Frame();
    EXPECT_TRUE(layer->RedEnvelope->activeSelf());
    EXPECT_FALSE(layer->isInit);

    Press(rt::KeyCode::S);
    ASSERT_TRUE(layer->isInit);
    const vexa::RedPacketConfig& c = *layer->redPacketConfig;
    EXPECT_TRUE(c.debugOn && c.isOpenRedEnvelope && c.isForceOpenRed && c.isAbroad &&
                c.showGetEffect);
    for (float interval : {c.getRedPacketSuccessInterval, c.getRedPacketFailInterval,
                           c.getRedPacketWaitInterval, c.firstRedPacketInterval})
        EXPECT_EQ(interval, 1);
    EXPECT_EQ(c.redPacketServerUrl, std::vector<std::string>{BaseUrl("/local")});
    EXPECT_EQ(SeenAt("/api/local/login/v2").size(), 1u);
    EXPECT_EQ(layer->playerId, 7);
    EXPECT_EQ(layer->redPacketListener, listener);

    // The switch setting picks the reward server's list instead.
    rt::Prefs::Instance().SetInt(example::kUseLocalServerKey, 0);
    Press(rt::KeyCode::S);
    EXPECT_EQ(layer->url, BaseUrl("/reward"));
}

TEST_F(ExampleTest, COAndGReachTheRewardLayerOrSayTheyCannot) {
    Frame();
    Press(rt::KeyCode::C);
    EXPECT_TRUE(
        LoggedLine(rt::LogType::Warning, "example: this build cannot check for a red packet yet"));

    std::vector<std::string> done;
    example::checkRedPacket = [&] { done.push_back("check"); };
    example::openRedPacket = [&] { done.push_back("open"); };
    example::checkGold = [&](rt::Vec3 at) {
        done.push_back("gold " + std::to_string(at.x) + "," + std::to_string(at.y));
    };
    Press(rt::KeyCode::C);
    Press(rt::KeyCode::O);
    Press(rt::KeyCode::G);
    EXPECT_EQ(done, (std::vector<std::string>{"check", "open", "gold 0.000000,0.000000"}));
}

}  // namespace
