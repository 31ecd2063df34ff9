// The debug component's keys against the red-packet layer and a loopback reward server.
#include "game/example.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketADListener.h"
#include "runtime/core/Scene.h"
#include "runtime/input/Input.h"
#include "runtime/storage/Prefs.h"
#include "tests/red_packet/RewardLayerFixture.h"
#include "tests/support/InputFeed.h"

namespace {

using vexa::RedEnvelopeManager;

class ExampleTest : public brimo::test::RewardLayerFixture {
  protected:
    // The login answer and both server lists are in place before the layer and the component
    // exist. No frame runs here, so a test must call Frame once before it presses a key.
    void SetUp() override {
        RewardLayerFixture::SetUp();
        feed = &engine_->AddSystem(std::make_unique<brimo::test::InputFeed>());
        Answer("local/login/v2", {200, R"({"id": 7, "sumCash": 0, "goldList": "[1]"})"});
        rt::Prefs::Instance().SetString(example::kLocalServerUrlsKey,
                                        nlohmann::json::array({BaseUrl("/local")}).dump());
        rt::Prefs::Instance().SetString(example::kServerUrlsKey,
                                        nlohmann::json::array({BaseUrl("/reward")}).dump());
        layer = MakeLayer();
        engine_->scene().CreateObject("example")->AddComponent<example>();
    }

    // Key down and key up go into separate frames, so the component sees a press that lasts one
    // frame. The second of the last two frames leaves time for what the key started.
    void Press(rt::KeyCode key) {
        feed->Next([key] { rt::Input::KeyDown(key); });
        Frame();
        feed->Next([key] { rt::Input::KeyUp(key); });
        Frames(2);
    }

    brimo::test::InputFeed* feed = nullptr;
    RedEnvelopeManager* layer = nullptr;
};

TEST_F(ExampleTest, ShowsTheLayerAndSStartsItOnTheDebugConfiguration) {
    Frame();
    EXPECT_TRUE(layer->RedEnvelope->activeOwn());
    // Showing the layer and starting it are separate steps: after one frame it is visible but
    // stays uninitialised until S is pressed.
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
    // The 7 comes from the id in the canned login answer, so it also proves that the reply was
    // parsed.
    EXPECT_EQ(layer->playerId, 7);
    EXPECT_TRUE(std::dynamic_pointer_cast<RedPacketADListener>(layer->redPacketListener));

    // The switch setting picks the reward server's list instead.
    rt::Prefs::Instance().SetInt(example::kUseLocalServerKey, 0);
    // The setting is read when S is pressed, so a second press moves the running layer to the
    // other list without a new component.
    Press(rt::KeyCode::S);
    EXPECT_EQ(layer->url, BaseUrl("/reward"));
}

TEST_F(ExampleTest, COAndGDriveTheRewardLayer) {
    Answer("local/look/ad/v2", {200, R"({"hasRedPacket": false})"});
    Frame();
    Press(rt::KeyCode::S);
    // The later keys need a logged-in player, so the test stops here if the login did not finish.
    ASSERT_EQ(layer->playerId, 7);

    Press(rt::KeyCode::C);
    EXPECT_EQ(SeenAt("/api/local/look/ad/v2").size(), 1u) << "C checks for a red packet";
    Press(rt::KeyCode::O);
    EXPECT_EQ(SeenAt("/api/local/cash/v2").size(), 1u) << "O opens one";
    // The login answer's gold list is a string holding a JSON array with one entry, which gives G
    // something to pay.
    Press(rt::KeyCode::G);
    EXPECT_TRUE(LoggedLine(rt::LogType::Log, "ShowGoldReward")) << "G pays the gold list's next";
}

}  // namespace
