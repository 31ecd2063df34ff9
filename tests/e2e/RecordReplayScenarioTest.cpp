// A session played against a development server is recorded and replayed with no server at
// all: the same report, the same picture, every digest the same; a changed frame of input is
// found; a damaged recording never starts; the bug-report key writes a bundle that replays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include <sqlite3.h>

#include "desktop/recording/SessionRecording.h"
#include "devserver/DevServer.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace rec = brimo::recording;
using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;
using brimo::test::Outcome;
using nlohmann::json;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error, so two missing files would compare equal; callers need a check of their own that the
// file is there.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Works on a copy and drops the one figure that depends on real time, so reports of two runs can
// be compared whole. A discarded report passes through unchanged.
json WithoutWallTime(json report) {
    if (report.is_object()) report.erase("wall_seconds");
    return report;
}

// The figures of a replay check's line in the log: the frame it names, or -1 when it passed.
long DifferingFrame(const std::string& log) {
    // The match points into log, which outlives it, and not into the temporary regex. A line
    // ending in "at frame 180" gives 180. A log without any check line also gives -1, so callers
    // test the exit code too.
    std::smatch m;
    if (std::regex_search(log, m, std::regex("state first differs at frame ([0-9]+)")))
        return std::stol(m[1]);
    return -1;
}

// Only the recording and the check are passed, no addresses or language. The data directory has to
// be an unused one, as the program refuses to replay on one already played on. The text in more
// goes to the shell as it is and must be quoted by the caller.
Outcome Replay(const fs::path& recording, const fs::path& data, const std::string& more = "") {
    return brimo::test::RunProgram(data,
                                   "--replay '" + recording.string() + "' --replay-check " + more);
}

// Actions at one time after another: each waits for the ones before.
class Script {
  public:
    // Stamps the current time without advancing it, so a row of added actions shares one time and
    // relies on running in order. Any pause between them has to be an explicit sleep.
    Script& Add(json action) {
        action["at"] = at_;
        actions_.push_back(std::move(action));
        return *this;
    }
    // Advances the time after stamping, which leaves a ball 1.2 s to settle before the next: the
    // first four drops of a new script come at 0.5, 1.7, 2.9 and 4.1.
    Script& Drop(double x, int level) {
        Add({{"drop", {{"x", x}, {"level", level}}}});
        at_ += 1.2;
        return *this;
    }
    json Json(int seed) const { return {{"seed", seed}, {"actions", actions_}}; }

  private:
    json actions_ = json::array();
    double at_ = 0.5;
};

// Holds what a recorded session needs: adjusted configuration, a server paying predictable
// amounts, and one directory for all files. Record() plays Session() against that server and
// leaves the recording and final picture in dir_; the tests then replay the recording, as it is or
// edited.
class RecordReplayScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Packets asked for after three merges; a second one only 90 s after the first was
        // opened, so the losing drops meet none; bubbles every 3 s; a coin flight per merge.
        const fs::path source = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
        fs::create_directories(dir_ / "config");
        for (const char* name : {"GameConfig.json", "GameConfig_cn.json"}) {
            std::ifstream in(source / name);
            json doc = json::parse(in);
            for (json& group : doc["configs"]) {
                json& red = group["redPacketConfig"];
                red["abroad_GoldInterval"] = 0;
                red["abroad_BubbleInterval"] = 3;
                for (const char* key : {"getRedPacketFailInterval", "getRedPacketWaitInterval",
                                        "firstRedPacketInterval"})
                    red[key] = 1.0;
                red["getRedPacketSuccessInterval"] = 90.0;
                group["startMergeCountShowRed"] = 3;
            }
            // The unnamed stream is flushed and closed here, before the server starts on this
            // directory.
            std::ofstream(dir_ / "config" / name) << doc.dump();
        }
        DevServerOptions o;
        o.port = 0;
        o.dbPath = dir_ / "devserver.db";
        o.configDir = dir_ / "config";
        o.seed = 7;
        o.clientClock = true;
        o.economy.grantProbability = 1.0;
        o.economy.minGrantIntervalMs = 0;
        o.economy.goldIntervalMs = 0;
        // The first packet takes the player past the new player's free packets.
        o.economy.firstPacketMinCents = o.economy.firstPacketMaxCents = 60;
        o.economy.maxPacketCents = 60;
        o.log = [](const std::string&) {};
        server_ = std::make_unique<DevServer>(o);
        server_->start();
    }
    // A test may already have stopped and released the server to prove that a replay needs none;
    // the pointer is null then.
    void TearDown() override {
        if (server_) server_->stop();
    }

    // Drops that merge in a chain, a packet opened at once, one opened through the simulated
    // rewarded video, a coin flight, a bubble tapped and paid, then big balls to the game over.
    static json Session() {
        Script s;
        s.Add({{"wait", {{"player_id", {{"min", 1}}}}}});
        // Two balls of level 2 make a 3, which meets the dropped 3 and makes a 4, which meets the
        // dropped 4. That is three merges, exactly the count configured for the first packet.
        s.Drop(-2.6, 2).Drop(-2.55, 2).Drop(-2.6, 3).Drop(-2.6, 4);
        // Each click follows a wait for the panel it belongs to, plus a pause before the button is
        // used. The last sleep spans the 90 s interval set in SetUp, so that a later merge can
        // bring the second packet.
        for (json a : {json{{"wait", {{"red_panel", "waitOpen"}}}}, json{{"sleep", 2.5}},
                       json{{"click", "RedEnvelope/waitOpen/waitOpenClickButton"}},
                       json{{"wait", {{"red_panel", "haveOpen"}, {"red_opened", 1}}}},
                       json{{"sleep", 0.8}}, json{{"click", "RedEnvelope/haveOpen/haveOpenClose"}},
                       json{{"wait", {{"red_panel", ""}}}}, json{{"sleep", 90}}})
            s.Add(a);
        // A fresh pair on the other side of the board gives the merge that asks for the second
        // packet.
        s.Drop(2.6, 2).Drop(2.55, 2);
        // This packet goes through the video: the click has to wait until an ad is ready, and the
        // ad is closed only after its reward has been counted. Closing it earlier would leave
        // red_opened at 1 and the later wait unmet.
        for (json a :
             {json{{"wait", {{"red_panel", "waitOpen"}}}}, json{{"sleep", 2.5}},
              json{{"wait", {{"ad_reward_ready", true}}}},
              json{{"click", "RedEnvelope/waitOpen/waitOpenClickButton"}},
              json{{"wait", {{"ads_rewarded", 1}}}}, json{{"click", "AdOverlay/close"}},
              json{{"wait", {{"red_panel", "haveOpen"}, {"red_opened", 2}}}}, json{{"sleep", 0.8}},
              json{{"click", "RedEnvelope/haveOpen/haveOpenClose"}},
              json{{"wait", {{"red_panel", ""}}}}, json{{"sleep", 3}},
              json{{"wait", {{"gold", {{"min", 1}}}}}}, json{{"click", "moveArea/clickBtn"}},
              json{{"wait", {{"bubbles_paid", 1}}}}, json{{"sleep", 0.5}},
              json{{"click", "ReceiveGoldWindow/Panel/confirmBtn"}}, json{{"sleep", 2.6}}})
            s.Add(a);
        // No two successive balls share a level, and they are spread across the board, so the pile
        // grows instead of merging away and the game is lost.
        const std::pair<double, int> big[] = {{-3.5, 9}, {3.5, 8},  {0, 10},   {-2, 9},  {2, 8},
                                              {-3.5, 11}, {3.5, 9}, {0, 10},   {-1.5, 8}, {1.5, 11},
                                              {-3.5, 10}, {3.5, 9}, {0, 11},   {-2, 10}, {2, 11},
                                              {-3.5, 9}, {3.5, 10}};
        for (auto [x, level] : big) {
            // Uses Add and a half-second sleep in place of Drop, because these balls need no time
            // to settle.
            s.Add({{"drop", {{"x", x}, {"level", level}}}});
            s.Add({{"sleep", 0.5}});
        }
        s.Add({{"wait", {{"game_over", true}}}}).Add({{"sleep", 1.0}}).Add({{"quit", true}});
        return s.Json(5);
    }

    // Needs the server running, and plays the whole session anew on each call. The recording and
    // picture go beside the data directory, not into it, so a replay on another directory can be
    // compared with them.
    Outcome Record() {
        std::ofstream(dir_ / "session.json") << Session().dump(1);
        const std::string base = server_->baseUrl();
        return brimo::test::RunProgram(
            dir_ / "played",
            "--lang cn --config-url '" + base + "/config/cn/GameConfig.json?v={0}&t={1}' --server-url '" +
                base + "/api' --event-url '" + base + "/' --error-url '" + base + "' --script '" +
                (dir_ / "session.json").string() + "' --record '" + Recording().string() +
                "' --screenshot '" + (dir_ / "played.png").string() + "'");
    }
    fs::path Recording() const { return dir_ / "session.brimorec"; }

    brimo::test::TempDir dir_;
    std::unique_ptr<DevServer> server_;
};

TEST_F(RecordReplayScenarioTest, ASessionReplaysWithoutTheServerToTheSameReportAndPicture) {
    const Outcome played = Record();
    ASSERT_EQ(played.exitCode, 0) << played.log;
    const json& r = played.report;
    EXPECT_GE(r["merges"], 5);
    EXPECT_EQ(r["red_opened"], 2);
    EXPECT_EQ(r["ads_rewarded"], 1) << "the second packet opened through the video";
    EXPECT_EQ(r["bubbles_paid"], 1);
    EXPECT_GT(r["gold"], 0);
    EXPECT_EQ(r["game_over"], true);
    EXPECT_GT(r["player_id"], 0);

    // No server answers any more: every answer comes from the recording.
    server_->stop();
    server_.reset();
    const Outcome replayed =
        Replay(Recording(), dir_ / "replayed", "--screenshot '" + (dir_ / "replayed.png").string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
    EXPECT_EQ(WithoutWallTime(replayed.report), WithoutWallTime(played.report));
    EXPECT_EQ(DifferingFrame(replayed.log), -1);
    // A passed check must be stated outright, since a missing difference could also mean that
    // nothing was compared. The count ties the check to the full length of the played session.
    EXPECT_NE(replayed.log.find("digests of " + std::to_string(r["frames"].get<long>()) +
                                " frames agree"),
              std::string::npos)
        << replayed.log;
    EXPECT_EQ(replayed.log.find("replay: "), std::string::npos) << "asked for nothing unrecorded";
    const std::string picture = Bytes(dir_ / "played.png");
    // Without this, two pictures that were never written would count as identical in the next
    // check.
    EXPECT_FALSE(picture.empty());
    // The comparison is made inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(picture == Bytes(dir_ / "replayed.png")) << "the same picture, byte for byte";
}

TEST_F(RecordReplayScenarioTest, AFrameWhoseInputChangedIsNamedAsTheFirstDifference) {
    ASSERT_EQ(Record().exitCode, 0);
    rec::Recording recording;
    std::string error;
    ASSERT_TRUE(rec::ReadFile(Recording(), recording, error)) << error;
    // The third drop lands a ball's width further right: the chain breaks there.
    long edited = -1;
    int presses = 0;
    // Counts button presses over all frames and stops at the third. The short-circuit order
    // matters: presses grows only for events that are buttons going down, so releases and pointer
    // moves are not counted.
    for (std::size_t f = 0; f < recording.frames.size() && edited < 0; ++f)
        for (rec::Event& e : recording.frames[f].events)
            if (auto* b = std::get_if<rec::Buttons>(&e); b && b->down && ++presses == 3) {
                // Frames are numbered from 1 while the index starts at 0: index 299 is frame 300.
                edited = static_cast<long>(f + 1);
                for (rec::Event& p : recording.frames[f].events)
                    if (auto* at = std::get_if<rec::PointerAt>(&p)) at->x += 90;
            }
    ASSERT_GT(edited, 0);
    // Writing through the recording library yields a well-formed file, so the replay runs and
    // finds a difference in state rather than refusing the file as damaged.
    ASSERT_TRUE(rec::WriteFile(dir_ / "edited.brimorec", recording, error)) << error;

    const Outcome replayed = Replay(dir_ / "edited.brimorec", dir_ / "edited");
    // Exit code 3 stands for a replay that ran and differed, apart from 0 for agreement and 2 for
    // a recording that was refused.
    EXPECT_EQ(replayed.exitCode, 3) << replayed.log;
    const long named = DifferingFrame(replayed.log);
    // The state cannot differ before the changed input, so an earlier frame would mean the replay
    // itself is not repeatable.
    EXPECT_GE(named, edited) << replayed.log;
    // Digests come once a simulated second (60 frames).
    EXPECT_LE(named, edited + 61) << replayed.log;
}

// Offline runs: the configuration and the servers on a closed port.
constexpr const char* kNoServers =
    "--config-url http://127.0.0.1:1/config --server-url http://127.0.0.1:1/api/ "
    "--event-url http://127.0.0.1:1/ --error-url http://127.0.0.1:1";

// Makes one good recording offline, then feeds the program four spoiled variants. Each must end
// with exit code 2 and its own message, so that a user can tell a truncated file from a damaged or
// newer one.
TEST(RecordReplayTest, ARecordingThatCannotBeReadStopsTheReplayBeforeAnythingRuns) {
    brimo::test::TempDir dir;
    std::ofstream(dir / "script.json")
        << R"({"seed": 2, "actions": [{"at": 0.5, "key": "S"}, {"at": 2.0, "quit": true}]})";
    const Outcome played = brimo::test::RunProgram(
        dir / "played", std::string(kNoServers) + " --script '" + (dir / "script.json").string() +
                            "' --record '" + (dir / "good.brimorec").string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.log;
    const std::string good = Bytes(dir / "good.brimorec");
    // The edits below index into these bytes and cut seven off the end, so the file must be long
    // enough for them.
    ASSERT_GT(good.size(), 40u);

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    std::string flipped = good;
    // Flipping a single bit is certain to change the byte, whatever its value was.
    flipped[good.size() / 2] ^= 0x40;
    std::string later = good;
    // Nothing else is adjusted to match this byte, so the program has to report the version and
    // not call the file damaged.
    later[8] = 9;
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() - 7), "cut short"},
        {"a flipped byte", flipped, "damaged"},
        {"a later version", later, "version 9"},
        {"not a recording", "{\"seed\": 2}", "not a Brimo Merge recording"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path file = dir / ("bad" + std::to_string(n++) + ".brimorec");
        std::ofstream(file, std::ios::binary) << c.bytes;
        // RunProgram throws standard error away, but the message is what counts here, so both
        // streams are joined into the one pipe.
        const std::string cmd = "'" + std::string(BRIMO_PROGRAM) + "' --headless --replay '" +
                                file.string() + "' 2>&1";
        FILE* out = popen(cmd.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, out)) text += buf;
        const int status = pclose(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.what << ": " << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        // The report line carries a "frames" key; its absence shows that the run stopped before
        // producing one.
        EXPECT_EQ(text.find("\"frames\""), std::string::npos) << c.what << ": no report, nothing ran";
    }
    // A replay starts from the recording's settings, never from a used data directory's.
    const Outcome used = brimo::test::RunProgram(dir / "played", "--replay '" + (dir / "good.brimorec").string() + "'");
    // The directory is the one the good recording was made in, so it already holds a player's
    // settings. The recording itself is intact, which leaves the used directory as the reason for
    // the refusal.
    EXPECT_EQ(used.exitCode, 2);
    EXPECT_TRUE(used.report.is_discarded());
}

TEST(RecordReplayTest, TheBugReportKeyWritesABundleThatReplaysToItsPicture) {
    brimo::test::TempDir dir;
    // The two level 3 balls merge before F12 is pressed at 4.0. The drop at 4.5 comes after it, so
    // the state at the key differs from the state at the end and the two bundles can be told
    // apart.
    std::ofstream(dir / "script.json") << R"({"seed": 3, "actions": [
        {"at": 0.5, "drop": {"x": -1.0, "level": 3}}, {"at": 1.5, "drop": {"x": -0.9, "level": 3}},
        {"at": 4.0, "key": "F12"}, {"at": 4.5, "drop": {"x": 1.0}}, {"at": 6.0, "quit": true}]})";
    // A payout detail the device kept from an earlier form.
    fs::create_directories(dir / "played");
    // SQLite creates the file but not its directory, hence the step above. The database is closed
    // again before the program starts, so the run finds the row already stored.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "played" / "prefs.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES ('lastPayeePhone', '13800138000');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const Outcome played = brimo::test::RunProgram(
        dir / "played", std::string(kNoServers) + " --script '" + (dir / "script.json").string() +
                            "' --bug-report '" + (dir / "bugs").string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.log;
    // One bundle for the key, one for the end of the run.
    std::vector<fs::path> bundles;
    for (const auto& entry : fs::directory_iterator(dir / "bugs")) bundles.push_back(entry.path());
    // A directory is listed in no particular order. Sorting puts the key's bundle first, which the
    // "ended" value read from its recording confirms below.
    std::sort(bundles.begin(), bundles.end());
    ASSERT_EQ(bundles.size(), 2u);
    const fs::path key = bundles[0];
    for (const char* part : {"recording.brimorec", "brimo.log", "screenshot.png", "settings.json",
                             "report.json", "about.json"})
        EXPECT_TRUE(fs::exists(key / part)) << part;
    const json about = json::parse(Bytes(key / "about.json"));
    EXPECT_EQ(about["program"], "brimo");
    EXPECT_FALSE(about["version"].get<std::string>().empty());
    const json report = json::parse(Bytes(key / "report.json"));
    EXPECT_EQ(report["merges"], 1) << "the bundle of the moment, not of the end";
    const json settings = json::parse(Bytes(key / "settings.json"));
    // The stored number must leave the device masked, with the key still present.
    EXPECT_EQ(settings["lastPayeePhone"], "00000000000");
    rec::Recording copy;
    std::string error;
    ASSERT_TRUE(rec::ReadFile(key / "recording.brimorec", copy, error)) << error;
    EXPECT_EQ(copy.end["ended"], "bug report");
    // The recording carries the settings too, so masking settings.json alone is not enough.
    // Searching the whole dump finds the number under any key, and this line shows that it was
    // replaced, not merely left out.
    EXPECT_NE(copy.header["settings"].dump().find("\"00000000000\""), std::string::npos);
    EXPECT_EQ(copy.header["settings"].dump().find("13800138000"), std::string::npos);
    EXPECT_NE(Bytes(key / "brimo.log").find("Load Config"), std::string::npos) << "this run's log";

    // The studio's side: the bundle plays to the moment of the key, to the same picture.
    const Outcome replayed = Replay(key / "recording.brimorec", dir / "studio",
                                    "--screenshot '" + (dir / "studio.png").string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
    EXPECT_EQ(DifferingFrame(replayed.log), -1);
    // The replay has to end at the frame where the key was pressed, although the original run went
    // on for two more seconds.
    EXPECT_EQ(replayed.report["frames"], about["frame"]);
    EXPECT_EQ(WithoutWallTime(replayed.report), WithoutWallTime(report));
    EXPECT_TRUE(Bytes(key / "screenshot.png") == Bytes(dir / "studio.png"));
}

}  // namespace
