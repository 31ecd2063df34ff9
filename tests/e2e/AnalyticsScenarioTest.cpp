// A headless game against the development server: the maker's tracker reports to it once the
// server configuration is in force, the vendors without a desktop SDK write the journal, and
// without a server the game plays on.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "tests/support/TempDir.h"

namespace {

using Json = nlohmann::json;

// A port nothing listens on: bound once (without listening) and released.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and the kernel picks a free port, which getsockname() then reports.
    // If either call fails, the function returns 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Ends without a slash; callers add the "/", "/api/" or config path they need.
std::string Base(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

// The {0} and {1} stay in the address as they are; nothing in the test fills them in.
std::string ConfigUrl(int port) {
    return Base(port) + "/config/en/GameConfig.json?v={0}&t={1}";
}

// The committed document with the maker's tracker, base events and error reports switched on
// and every address pointing at the test's server.
void WriteConfigDocument(const std::filesystem::path& dir, int port) {
    std::ifstream in(BRIMO_CONFIG_DOCUMENT);
    Json doc = Json::parse(in);
    // Changes every entry, so the switches hold whichever one the game selects.
    for (Json& c : doc["configs"]) {
        c["openDataTracker"] = true;
        c["openDataTrackerBase"] = true;
        c["openDataTrackerProbability"] = 1.0;
        c["openErrorReport"] = true;
        c["redPacketConfig"]["redPacketServerUrl"] = Json::array({Base(port) + "/api/"});
    }
    // Needed first, because std::ofstream creates a file but not its directory. The unnamed stream
    // below closes at the end of its statement, so the document is complete on return.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "GameConfig.json") << doc.dump(2);
}

// An exitCode of -1 means the program could not be launched or did not exit normally.
struct Outcome {
    int exitCode = -1;
    Json report;
};

// Runs the game through the shell and takes the last non-empty line of its standard output as the
// JSON report; earlier lines are dropped.
Outcome Play(const std::filesystem::path& dataDir, const std::string& script,
             const std::vector<std::string>& options) {
    // The script lies beside the data directory, not in it: for "online" it is "online.json".
    const std::filesystem::path file =
        dataDir.parent_path() / (dataDir.filename().string() + ".json");
    std::ofstream(file) << script;
    // The single quotes keep the shell from acting on the ?, & and braces of the config address,
    // so no argument may itself contain a single quote.
    std::string command = std::string("'") + BRIMO_PROGRAM +
                          "' --headless --lang en --data-dir '" + dataDir.string() +
                          "' --script '" + file.string() + "'";
    for (const auto& o : options) command += " '" + o + "'";
    command += " 2>/dev/null";
    Outcome run;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    std::string last, line;
    char buffer[4096];
    // fgets() returns at most 4095 characters at a time, so a longer line is gathered from several
    // reads and counts as finished only at its newline.
    while (fgets(buffer, sizeof buffer, out)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            if (line.size() > 1) last = line;
            line.clear();
        }
    }
    const int status = pclose(out);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Parsed without exceptions: broken or missing output gives a discarded value, and the test
    // can still report the exit code.
    run.report = Json::parse(last, nullptr, false);
    return run;
}

// Expects one JSON document per line. A missing file gives an empty list, while a malformed line
// throws and fails the test.
std::vector<Json> Journal(const std::filesystem::path& dataDir) {
    std::vector<Json> lines;
    std::ifstream in(dataDir / "analytics.jsonl");
    for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l));
    return lines;
}

// Without an eventId, a match of vendor and operation is enough. With one, an entry that lacks the
// field counts as "", so it does not match a real id.
bool JournalHas(const std::vector<Json>& lines, const std::string& vendor, const std::string& op,
                const std::optional<std::string>& eventId = std::nullopt) {
    for (const Json& l : lines)
        if (l["vendor"] == vendor && l["operation"] == op &&
            (!eventId || l["arguments"].value("eventId", "") == *eventId))
            return true;
    return false;
}

// Two balls of one level dropped on one spot merge; the focus goes away and comes back.
const char* kDrops = R"(
    {"at": 0.5, "drop": {"x": -2.5, "level": 1}},
    {"at": 1.0, "drop": {"x": -2.4, "level": 1}},
    {"at": 1.5, "focus": false},
    {"at": 1.6, "focus": true},
    {"at": 1.7, "wait": {"merges": {"min": 1}}},)";

class AnalyticsScenarioTest : public ::testing::Test {
  protected:
    void StartServer() {
        brimo::devserver::DevServerOptions o;
        o.port = 0;
        o.dbPath = dir / "devserver.db";
        o.configDir = dir / "config";
        o.seed = 7;
        o.log = [](const std::string&) {};
        // Passed without std::move, because o.configDir is read again below.
        server = std::make_unique<brimo::devserver::DevServer>(o);
        server->start();
        // Has to follow start(): with o.port at 0 the real port is known only then, and the
        // document contains it. The game fetches the document later, when Play() runs.
        WriteConfigDocument(o.configDir, server->port());
    }
    // A failed request also gives an empty array, so a caller must check for emptiness before it
    // concludes that an event was not sent.
    Json Collected(const std::string& kind) {
        httplib::Client admin("127.0.0.1", server->port());
        auto r = admin.Get("/admin/events?kind=" + kind + "&limit=1000");
        return r && r->status == 200 ? Json::parse(r->body) : Json::array();
    }

    // Declared before the server and so destroyed after it: the database is no longer in use when
    // the directory goes.
    brimo::test::TempDir dir;
    std::unique_ptr<brimo::devserver::DevServer> server;
};

TEST_F(AnalyticsScenarioTest, TheMakersTrackerReportsToTheServerOnceItsConfigurationArrives) {
    StartServer();
    const int port = server->port();
    // Waits for the remote configuration before the drops, so that the focus change in kDrops
    // happens with the tracker switched on. At the end it waits until no event post is pending;
    // quitting sooner could lose some. kDrops ends in a comma, so another action must follow it.
    const std::string script = std::string(R"({"seed": 3, "actions": [
        {"at": 0.2, "wait_network": true},
        {"at": 0.3, "wait_network": true},
        {"at": 0.5, "wait": {"remote_config": true}},)") +
                               kDrops + R"(
        {"at": 2.5, "wait_network": true},
        {"at": 2.6, "wait": {"event_posts_pending": 0}},
        {"at": 2.7, "expect": {"event_posts": {"min": 3}, "event_posts_failed": 0}},
        {"at": 2.8, "quit": true}]})";
    const Outcome run = Play(dir / "online", script,
                             {"--config-url", ConfigUrl(port), "--event-url", Base(port) + "/",
                              "--error-url", Base(port)});
    ASSERT_EQ(run.exitCode, 0) << run.report.dump();
    EXPECT_EQ(run.report["remote_config"], true);

    // Newest first; put them in the order they were sent.
    std::vector<std::pair<std::int64_t, std::string>> sent;
    for (const Json& e : Collected("event"))
        sent.emplace_back(e["body"]["clientTime"].get<std::int64_t>(),
                          e["name"].get<std::string>());
    std::stable_sort(sent.begin(), sent.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& [time, name] : sent) names.push_back(name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "VexaDataTracker: Init");
    // Checks only that both were sent, whatever their order and whatever else came.
    EXPECT_THAT(names, testing::IsSupersetOf({"Base_Backstage", "Base_Reception"}));
    // Start-up events went out before the configuration and were dropped, never queued.
    EXPECT_THAT(names, testing::Not(testing::Contains("Base_StartGame")));
    EXPECT_THAT(names, testing::Not(testing::Contains("EnterGame")));

    const auto journal = Journal(dir / "online");
    EXPECT_TRUE(JournalHas(journal, "TalkingData", "SessionStarted"));
    // The same event that the server must not have received: the journal records it without
    // waiting for the configuration.
    EXPECT_TRUE(JournalHas(journal, "TalkingData", "OnEvent", "EnterGame"));
    EXPECT_TRUE(JournalHas(journal, "AHPlugin", "init"));
}

TEST_F(AnalyticsScenarioTest, WithoutTheServersTheGamePlaysOn) {
    StartServer();
    struct Case {
        const char* name;
        bool configServer;
        int failedPosts;  // at least
    } cases[] = {{"no server at all", false, 0}, {"event server down", true, 1}};
    for (const Case& c : cases) {
        const int closed = ClosedPort();
        // In the first case the configuration address is dead as well; in the second only the
        // event and error addresses are.
        const int configPort = c.configServer ? server->port() : closed;
        // Has no wait for the remote configuration, which in the first case never arrives.
        const std::string script = std::string(R"({"seed": 3, "actions": [
            {"at": 0.2, "wait_network": true},
            {"at": 0.3, "wait_network": true},)") +
                                   kDrops + R"(
            {"at": 2.5, "wait_network": true},
            {"at": 3.0, "quit": true}]})";
        // A directory for each case, so the journal read below cannot hold entries of the other
        // run.
        const std::filesystem::path data = dir / (c.configServer ? "no-events" : "offline");
        const Outcome run = Play(data, script,
                                 {"--config-url", ConfigUrl(configPort), "--event-url",
                                  Base(closed) + "/", "--error-url", Base(closed)});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.report.dump();
        EXPECT_EQ(run.report["remote_config"], c.configServer) << c.name;
        // The default of -1 makes a report without this field fail even where the bound is 0.
        EXPECT_GE(run.report.value("event_posts_failed", -1), c.failedPosts) << c.name;
        if (!c.configServer) {
            // Without a configuration the tracker stays off, so no post is even tried, which is
            // stricter than none having failed.
            EXPECT_EQ(run.report["event_posts"], 0) << c.name;
        }
        EXPECT_TRUE(JournalHas(Journal(data), "TalkingData", "OnEvent", "EnterGame")) << c.name;
    }
}

}  // namespace
