/*
 * Runs JSON play scripts against a headless game host and checks when their actions take effect,
 * which scripts are refused and how a failure shows in the exit code. Load checks a script in full
 * and returns its error as text, while Run plays the actions in simulated time and returns 0 or 1.
 * Most tests therefore prepare the host, load a script, run it and then read the report, the
 * logged errors or the scene. Custom verbs are registered before Prepare and Load. The helpers
 * record input as a component sees it and collect error lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "desktop/ClickCounter.h"
#include "desktop/GameHost.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/InputField.h"
#include "tests/support/Offline.h"
#include "tests/support/TempDir.h"

namespace {

// Records each input event with the frame in which a component sees it, for example "down@30".
// Down, up and key are tested in that fixed order, so events of one frame always land in the list
// in the same sequence, whatever their order in the script.
struct InputProbe : rt::Component {
    std::vector<std::string> seen;
    void OnFrame() override {
        auto frame = std::to_string(rt::Time::frameNumber());
        if (rt::Input::GetMouseButtonDown()) seen.push_back("down@" + frame);
        if (rt::Input::GetMouseButtonUp()) {
            rt::Vec2 p = rt::Input::mousePosition();
            // The position is cut to whole pixels so that the text can be compared exactly.
            seen.push_back("up@" + frame + " " + std::to_string(int(p.x)) + "," +
                           std::to_string(int(p.y)));
        }
        if (rt::Input::GetKeyDown(rt::KeyCode::S)) seen.push_back("S@" + frame);
    }
};

// The options hold the path of the directory only, so the caller has to keep the TempDir alive
// longer than the host. The tests do this by declaring the directory first.
brimo::Options Headless(const brimo::test::TempDir& dir) {
    brimo::Options o;
    o.headless = true;
    o.dataDir = dir.path();
    o.configUrl = brimo::test::kOfflineConfigUrl;
    o.serverUrl = brimo::test::kOfflineServerUrl;
    o.eventUrl = brimo::test::kOfflineEventUrl;
    o.errorUrl = brimo::test::kOfflineErrorUrl;
    return o;
}

// Every error line logged while it lives.
struct ErrorLines {
    // Has to stay above id: the listener writes into this vector, so it must exist before the
    // listener is registered and outlive its removal in the destructor.
    std::vector<std::string> lines;
    // The listener captures this, so the object must stay at one address and must not be copied or
    // moved while it is registered.
    int id = rt::Log::AddListener([this](const std::string& m, const std::string&, rt::LogType t) {
        if (t == rt::LogType::Error || t == rt::LogType::Exception) lines.push_back(m);
    });
    ~ErrorLines() { rt::Log::RemoveListener(id); }
    // Matches any part of a line, so a test can name just the stable piece of a message.
    bool Has(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST(PlayScriptTest, ActionsReachComponentsInTheFrameTheyAreDue) {
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    // Both actions at 0.5 s must take effect in the same frame, since equal times are allowed and
    // only a step back in time is refused.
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
    // At 60 frames per simulated second, 0.5 s is frame 30 and 1.0 s is frame 60. A delay of one
    // frame between the script and the components would show up here as 31 or 61.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down@30", "S@30", "up@60 30,40"}));
    auto report = host.Report();
    // The quit at 2.0 s ends the run after 2.0 * 60 = 120 frames.
    EXPECT_EQ(report["frames"], 120);
    EXPECT_EQ(report["sim_seconds"], 2.0);
    // Errors are not asserted: offline, the configuration loader logs its failed downloads.
    EXPECT_TRUE(report["errors"].is_number());
}

// These are faults in the shape of the script, so Load finds them on a host that was never
// prepared. Where the fault lies in an action, the message counts actions from 0: in the time
// order case the second action is at fault and is reported as action 1.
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
        {R"({"actions": [{"at": 1e300, "quit": true}]})", "action 0: \"at\" must be at most 86400"},
    };
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    for (const Case& c : cases) {
        // A new string for each case, so that a message left by the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(host.script().Load(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave: " << error;
    }
}

// Every action's argument is checked in full before anything runs: types, keys, ranges, and the
// names only the put-together program knows (report fields, window classes).
TEST(PlayScriptTest, BadArgumentsAreRejectedWithTheActionsIndex) {
    struct Case {
        const char* action;
        const char* message;
    };
    // The misspelled names such as "mx", "socre" and "mrges" are intended: a typing error must be
    // refused instead of being ignored. The level 4294967297 is 2^32 + 1, which would turn into 1
    // if it were narrowed to 32 bits before the range check.
    const Case cases[] = {
        {R"({"at": 1, "expect": {"frames": {"min": "x"}}})",
         "\"frames\": \"min\" must be a number"},
        {R"({"at": 1, "expect": {"frames": {"mx": 5}}})", "\"frames\": unknown key \"mx\""},
        {R"({"at": 1, "expect": {"frames": {}}})", "needs \"min\", \"max\" or both"},
        {R"({"at": 1, "expect": {"socre": 5}})", "unknown report field \"socre\""},
        {R"({"at": 1, "expect": {}})", "needs an object of report fields"},
        {R"({"at": 1, "wait": {"merges": {"min": [1]}}})", "\"min\" must be a number"},
        {R"({"at": 1, "wait": {"mrges": 2}})", "unknown report field \"mrges\""},
        {R"({"at": 1, "sleep": 1e300})", "needs seconds from 0 to 86400"},
        {R"({"at": 1, "sleep": -1})", "needs seconds from 0 to 86400"},
        {R"({"at": 1, "sleep": "1"})", "needs seconds from 0 to 86400"},
        {R"({"at": 1, "pointer": {"down": [1e300, 0]}})", "within +-1000000 pixels"},
        {R"({"at": 1, "pointer": {"down": [1, 2], "up": [1, 2]}})", "needs one of"},
        {R"({"at": 1, "drop": {"x": 1e300}})", "\"x\" must be within"},
        {R"({"at": 1, "drop": {"mx": 5}})", "needs {\"x\": X}"},
        {R"({"at": 1, "drop": {"x": 0, "lvl": 2}})", "unknown key \"lvl\""},
        {R"({"at": 1, "drop": {"x": 0, "level": 4294967297}})", "\"level\" must be"},
        {R"({"at": 1, "drop": {"x": 0, "level": 2.5}})", "\"level\" must be"},
        {R"({"at": 1, "quit": false})", "needs true"},
        {R"({"at": 1, "rate_prompt": "yes"})", "needs true"},
        {R"({"at": 1, "open_window": "NoSuchWindow"})", "no window class NoSuchWindow"},
        {R"({"at": 1, "open_window": 3})", "needs a window class name"},
        {R"({"at": 1, "key": 5})", "needs a key name"},
        {R"({"at": 1, "click": ""})", "needs a control path"},
        {R"({"at": 1, "type": {"control": "NameInput"}})", "needs {\"control\": path"},
        {R"({"at": 1, "type": {"control": "", "text": "a"}})", "\"control\" needs a control path"},
        {R"({"at": 1, "type": {"control": "NameInput", "text": 5}})", "\"text\" needs a text"},
        {R"({"at": 1, "screenshot": 7})", "needs a file name"},
        {R"({"at": 1, "native_tip": {}})", "needs the tip's text"},
    };
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    std::string error;
    // Prepare has to come first here, because the checks of report fields and window classes need
    // the names of the assembled program.
    ASSERT_TRUE(host.Prepare(error)) << error;
    for (const Case& c : cases) {
        // The bad action is placed behind a valid one at time 0, so the message must carry index
        // 1. An index fixed at 0 would fail, and the times 0 and 1 keep the order rule satisfied.
        const std::string script =
            std::string(R"({"actions": [{"at": 0, "key": "S"}, )") + c.action + "]}";
        EXPECT_FALSE(host.script().Load(script, error)) << c.action;
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // message begins with the action's index.
        EXPECT_EQ(error.rfind("action 1: ", 0), 0u) << c.action << " gave: " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.action << " gave: " << error;
    }
}

// The same checks hold for a script given to Prepare, which learns the report's fields last.
TEST(PlayScriptTest, AScriptFileNamingAnUnknownReportFieldFailsPrepare) {
    brimo::test::TempDir dir;
    brimo::Options o = Headless(dir);
    o.script = dir / "s.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Prepare reads it.
    std::ofstream(o.script) << R"({"actions": [{"at": 1, "expect": {"scroe": 1}}]})";
    brimo::GameHost host(o);
    std::string error;
    EXPECT_FALSE(host.Prepare(error));
    EXPECT_NE(error.find("action 0: \"expect\": unknown report field \"scroe\""), std::string::npos)
        << error;
}

// Failures that show only while the script runs: exit code 1 and a message naming the action.
TEST(PlayScriptTest, ActionsThatFailWhileRunningFailTheRun) {
    struct Case {
        const char* name;
        std::string actions;
        std::string message;
    };
    brimo::test::TempDir dir;
    // The parent folder is never created, so writing the file has to fail.
    const std::string unwritable = (dir / "no-such-folder" / "shot.png").string();
    // These scripts pass every check of Load and fail only in play. Two cases rely on "hold": with
    // a quit behind it the run gives up after 120 simulated seconds, and without a quit the run
    // ends with the action still pending. Both must name action 1.
    const Case cases[] = {
        {"a control that never appears",
         R"({"at": 0.1, "click": "NoSuchButton"}, {"at": 0.2, "quit": true})",
         "action 0 (click): no active control NoSuchButton appeared within 10 s"},
        {"a screenshot that cannot be written",
         R"({"at": 0.1, "screenshot": ")" + unwritable + R"("}, {"at": 0.2, "quit": true})",
         "action 0 (screenshot): cannot write the screenshot " + unwritable},
        // "hold" is never ready, so the actions after it never come.
        {"a quit that is never reached",
         R"({"at": 0.1, "key": "S"}, {"at": 0.2, "hold": 1}, {"at": 0.3, "quit": true})",
         "with action 1 (hold) not run; the script's quit did not come within 120 s"},
        {"a script without quit that ends before its last action ran",
         R"({"at": 0.1, "key": "S"}, {"at": 0.2, "hold": 1})", "with action 1 (hold) not run"},
        {"an expectation", R"({"at": 0.1, "expect": {"balls": 99}}, {"at": 0.2, "quit": true})",
         "action 0 (expect): expectation failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brimo::test::TempDir data;
        brimo::Options o = Headless(data);
        // With 0.1 s a frame the 10 s wait for a control takes 100 frames instead of 600, and the
        // 120 s limit takes 1200 instead of 7200.
        o.frameTime = 0.1;  // the same simulated waits in fewer frames
        brimo::GameHost host(o);
        // A handler that returns false is not done yet and is asked again later, so one that never
        // returns true blocks the script for good.
        host.script().RegisterVerb("hold", nullptr,
                                   [](const nlohmann::ordered_json&) { return false; });
        std::string error;
        ASSERT_TRUE(host.Prepare(error)) << error;
        ASSERT_TRUE(host.script().Load(R"({"actions": [)" + c.actions + "]}", error)) << error;
        // Created after Prepare and Load, so it collects only what is logged from here on and
        // errors of the start-up cannot match.
        ErrorLines errors;
        EXPECT_EQ(host.Run(), 1);
        EXPECT_TRUE(errors.Has(c.message)) << "logged: " << ::testing::PrintToString(errors.lines);
    }
}

TEST(PlayScriptTest, ErrorsOfTheStartUpAreCounted) {
    brimo::test::TempDir dir;
    // A directory with the name of the database file makes SQLite fail to open it. Prepare must
    // still succeed, since the game can go on without stored settings.
    std::filesystem::create_directories(dir / "prefs.db");  // a settings store that cannot open
    brimo::Options o = Headless(dir);
    // With no frames asked for, the start-up is left as the source of the counted error.
    o.frames = 0;
    brimo::GameHost host(o);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    EXPECT_EQ(host.Run(), 0);
    // A lower bound, because other parts of the start-up may log errors as well.
    EXPECT_GE(host.Report()["errors"].get<int>(), 1);
}

TEST(PlayScriptTest, DeeplyNestedScriptIsRejected) {
    std::string script = R"({"actions": [{"at": 1, "quit": )";
    // The brackets are never closed, so the text is broken JSON too. The check for "deeper than"
    // shows that the depth limit is reported and not the missing ends.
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
    // At 1 s the run is at frame 60, so the first action passes with 60 inside 59 to 61. The
    // second fails on both of its fields, as 60 is not 5 and nothing has scored.
    ASSERT_TRUE(host.script().Load(R"({"actions": [
        {"at": 1, "expect": {"frames": {"min": 59, "max": 61}, "sim_seconds": 1.0}},
        {"at": 1, "expect": {"frames": 5, "score": {"min": 1}}},
        {"at": 1.5, "quit": true}]})",
                                   error))
        << error;
    EXPECT_EQ(host.Run(), 1);
    // Failures are counted by field, not by action, and the first one does not stop the run: the
    // script still goes on to its quit at 1.5 s.
    EXPECT_EQ(host.failures(), 2);
}

TEST(PlayScriptTest, VerbThatIsNotReadyHoldsBackLaterActions) {
    brimo::test::TempDir dir;
    brimo::GameHost host(Headless(dir));
    // The start value -1 is no possible frame, so a verb that never ran is told apart from one
    // that ran at frame 0.
    int readyAtFrame = 40, ranAt = -1, laterAt = -1;
    // Due at 0.1 s, which is frame 6, but it reports itself as not ready until frame 40. It is
    // asked again in each frame until it returns true.
    host.script().RegisterVerb("wait", nullptr, [&](const nlohmann::ordered_json&) {
        if (rt::Time::frameNumber() < readyAtFrame) return false;
        ranAt = static_cast<int>(rt::Time::frameNumber());
        return true;
    });
    host.script().RegisterVerb("mark", nullptr, [&](const nlohmann::ordered_json&) {
        laterAt = static_cast<int>(rt::Time::frameNumber());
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
    // The mark was due at 0.2 s, frame 12. Being overdue, it runs in the same frame in which the
    // wait ends, not one frame later.
    EXPECT_EQ(laterAt, 40);
}

TEST(PlayScriptTest, ClickVerbPressesAControlOfTheSceneAndScreenshotsAreWritten) {
    brimo::test::TempDir dir;
    brimo::Options o = Headless(dir);
    o.scene = "Demo/MediaTest";
    // This option writes a picture at the end of the run, while the script's own screenshot action
    // writes mid.png on the way. Both files are checked.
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
    // The scene can still be searched after Run, because the host owns the engine and lives until
    // the end of the test.
    auto* counter = host.engine().scene().FindFirst<brimo::ClickCounter>();
    ASSERT_NE(counter, nullptr);
    // Two clicks on the same control must count as two, so each needs its own press and release.
    EXPECT_EQ(counter->clicks(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "mid.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "end.png"));
}

TEST(PlayScriptTest, TypeVerbTypesIntoAnInputFieldAndRefusesOtherControls) {
    brimo::test::TempDir dir;
    brimo::Options o = Headless(dir);
    o.scene = "Demo/MediaTest";
    brimo::GameHost host(o);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    // Both at the same time: the second waits until the field has the first one's text.
    ASSERT_TRUE(host.script().Load(
        R"({"actions": [{"at": 0.2, "type": {"control": "NameInput", "text": "张三"}},
        {"at": 0.2, "type": {"control": "NameInput", "text": " abc"}},
        {"at": 0.3, "type": {"control": "OkButton", "text": "x"}}, {"at": 0.5, "quit": true}]})",
        error))
        << error;
    // Listens from after the load, so the refusal it finds was logged during the run.
    ErrorLines errors;
    EXPECT_EQ(host.Run(), 1) << "typing into a button fails the run";
    auto* field = host.engine().scene().FindFirst<rt::InputField>();
    ASSERT_NE(field, nullptr);
    // The second text is added behind the first and does not replace it, and the failed typing
    // into the button leaves the field as it was.
    EXPECT_EQ(field->text(), "张三 abc");
    EXPECT_TRUE(errors.Has("action 2 (type): OkButton is no input field"));
}

}  // namespace
