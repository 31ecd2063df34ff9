#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "desktop/ClickCounter.h"
#include "desktop/GameHost.h"
#include "runtime/input/Input.h"
#include "tests/support/TempDir.h"

namespace {

struct InputProbe : rt::Component {
    std::vector<std::string> seen;
    void OnFrame() override {
        auto frame = std::to_string(rt::Time::frameCount());
        if (rt::Input::GetMouseButtonDown()) seen.push_back("down@" + frame);
        if (rt::Input::GetMouseButtonUp()) {
            rt::Vec2 p = rt::Input::mousePosition();
            seen.push_back("up@" + frame + " " + std::to_string(int(p.x)) + "," +
                           std::to_string(int(p.y)));
        }
        if (rt::Input::GetKeyDown(rt::KeyCode::S)) seen.push_back("S@" + frame);
    }
};

brimo::Options Headless(const brimo::test::TempDir& dir) {
    brimo::Options o;
    o.headless = true;
    o.dataDir = dir.path();
    return o;
}

TEST(PlayScriptTest, ActionsReachComponentsInTheFrameTheyAreDue) {
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    ASSERT_TRUE(host.script().Load(R"({"seed": 7, "actions": [
        {"at": 0.5, "pointer": {"down": [10, 20]}},
        {"at": 0.5, "key": "S"},
        {"at": 1.0, "pointer": {"up": [30, 40]}},
        {"at": 2.0, "quit": true}]})",
                                   error))
        << error;
    EXPECT_EQ(host.script().seed(), 7u);
    auto* probe = host.engine().scene().CreateObject("P")->AddComponent<InputProbe>();
    EXPECT_EQ(host.Run(), 0);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down@30", "S@30", "up@60 30,40"}));
    auto report = host.Report();
    EXPECT_EQ(report["frames"], 120);
    EXPECT_EQ(report["sim_seconds"], 2.0);
    // Errors are not asserted: offline, the configuration loader logs its failed downloads.
    EXPECT_TRUE(report["errors"].is_number());
}

TEST(PlayScriptTest, MalformedScriptsAreRejectedWithTheActionIndex) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {"[]", "JSON object"},
        {R"({"actions": 3})", "\"actions\" array"},
        {R"({"actions": [], "extra": 1})", "unknown script key"},
        {R"({"seed": -1, "actions": []})", "seed"},
        {R"({"actions": [{"key": "S"}]})", "action 0: needs \"at\""},
        {R"({"actions": [{"at": 2, "key": "S"}, {"at": 1, "key": "S"}]})",
         "action 1: actions must be in time order"},
        {R"({"actions": [{"at": 1, "fly": true}]})", "action 0: unknown action \"fly\""},
        {R"({"actions": [{"at": 1, "key": "S", "quit": true}]})", "two verbs"},
        {R"({"actions": [{"at": 1}]})", "names no action"},
        {R"({"actions": [{"at": 1, "key": "NoSuchKey"}]})", "\"key\": needs a key name"},
        {R"({"actions": [{"at": 1, "pointer": {"down": [1]}}]})", "needs [x, y]"},
        {R"({"actions": [{"at": 1, "pointer": {"hover": [1, 2]}}]})", "unknown pointer phase"},
    };
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host.script().Load(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave: " << error;
    }
}

TEST(PlayScriptTest, DeeplyNestedScriptIsRejected) {
    std::string script = R"({"actions": [{"at": 1, "quit": )";
    for (int i = 0; i < 50000; ++i) script += "[";
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    std::string error;
    EXPECT_FALSE(host.script().Load(script, error));
    EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
}

TEST(PlayScriptTest, FailedExpectationMakesTheRunFail) {
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    std::string error;
    ASSERT_TRUE(host.Prepare(error));
    ASSERT_TRUE(host.script().Load(R"({"actions": [
        {"at": 1, "expect": {"frames": {"min": 59, "max": 61}, "sim_seconds": 1.0}},
        {"at": 1, "expect": {"frames": 5, "nosuchfield": 1}},
        {"at": 1.5, "quit": true}]})",
                                   error))
        << error;
    EXPECT_EQ(host.Run(), 1);
    EXPECT_EQ(host.failedExpectations(), 2);
}

TEST(PlayScriptTest, VerbThatIsNotReadyHoldsBackLaterActions) {
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    int readyAtFrame = 40, ranAt = -1, laterAt = -1;
    host.script().RegisterVerb("wait", nullptr, [&](const nlohmann::ordered_json&) {
        if (rt::Time::frameCount() < readyAtFrame) return false;
        ranAt = static_cast<int>(rt::Time::frameCount());
        return true;
    });
    host.script().RegisterVerb("mark", nullptr, [&](const nlohmann::ordered_json&) {
        laterAt = static_cast<int>(rt::Time::frameCount());
        return true;
    });
    std::string error;
    ASSERT_TRUE(host.Prepare(error));
    ASSERT_TRUE(host.script().Load(R"({"actions": [{"at": 0.1, "wait": 1}, {"at": 0.2, "mark": 1},
        {"at": 1, "quit": true}]})",
                                   error))
        << error;
    host.Run();
    EXPECT_EQ(ranAt, 40);
    EXPECT_EQ(laterAt, 40);
}

TEST(PlayScriptTest, ClickVerbPressesAControlOfTheSceneAndScreenshotsAreWritten) {
    brimo::test::TempDir dir;
    brimo::Options o = Headless(dir);
    o.scene = "Demo/MediaTest";
    o.screenshot = dir / "end.png";
    brimo::GameHost host(o);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    std::string script =
        R"({"actions": [{"at": 0.2, "click": "OkButton"}, {"at": 0.3, "click": "OkButton"},
        {"at": 0.4, "screenshot": ")" +
        (dir / "mid.png").string() + R"("}, {"at": 0.5, "quit": true}]})";
    ASSERT_TRUE(host.script().Load(script, error)) << error;
    EXPECT_EQ(host.Run(), 0);
    auto* counter = host.engine().scene().FindFirst<brimo::ClickCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->clicks(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "mid.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "end.png"));
}

}  // namespace
