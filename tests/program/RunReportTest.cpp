#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Offline.h"
#include "tests/support/TempDir.h"

namespace {

using Json = nlohmann::ordered_json;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serves the server's configuration document on an ephemeral loopback port, each answer after
// a pause of its own: far longer than a headless frame, and never the same twice, so a run
// that does not wait for its exchanges would see the document arrive at varying frames.
class ConfigServer {
  public:
    ConfigServer() {
        Json doc = Json::parse(ReadFile(BRIMO_ASSETS_DIR "/Configs/GameConfig/GameConfig_cn.json"));
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The reward server it names is this peer too, which knows none of its paths.
        for (auto& config : doc["configs"])
            config["redPacketConfig"]["redPacketServerUrl"] = {Url("/api/")};
        document_ = doc.dump();
        server_.Get("/config/cn/GameConfig.json",
                    [this](const httplib::Request&, httplib::Response& res) {
                        const int n = requests_++;
                        std::this_thread::sleep_for(std::chrono::milliseconds(60 + 37 * (n % 5)));
                        res.set_content(document_, "application/json");
                    });
        server_.set_keep_alive_max_count(1);  // lets stop() return at once
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ConfigServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string ConfigUrl() const { return Url("/config/cn/GameConfig.json?v={0}&t={1}"); }
    int Requests() const { return requests_; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::string document_;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Runs the program headless and returns its report (the last line it prints).
Json RunHeadless(const std::vector<std::string>& args, const brimo::test::TempDir& scratch) {
    // Only the configuration may come from a server: the reward, event and error addresses
    // point where nothing answers.
    std::string command = std::string("'" BRIMO_PROGRAM "' --headless --server-url ") +
                          brimo::test::kOfflineServerUrl + " --event-url " +
                          brimo::test::kOfflineEventUrl + " --error-url " +
                          brimo::test::kOfflineErrorUrl;
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>>'" + (scratch / "stderr.txt").string() + "'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    std::string last, line;
    char buf[4096];
    while (fgets(buf, sizeof buf, out)) {
        line += buf;
        if (line.back() == '\n') {
            if (line.size() > 1) last = line;
            line.clear();
        }
    }
    const int status = pclose(out);
    EXPECT_EQ(status, 0) << command;
    Json report = Json::parse(last, nullptr, false);
    EXPECT_TRUE(report.is_object()) << last;
    return report;
}

TEST(RunReportTest, FiveRunsOfOneScriptAgainstAPeerReportAlike) {
    ConfigServer server;
    brimo::test::TempDir scratch;
    const auto script = scratch / "script.json";
    std::ofstream(script) << R"({"seed": 11, "actions": [
        {"at": 0.1, "drop": {"x": -1}}, {"at": 0.3, "drop": {"x": 1}}]})";
    std::vector<Json> reports;
    for (int run = 0; run < 5; ++run) {
        const auto data = scratch / ("data" + std::to_string(run));
        Json r = RunHeadless({"--frames", "30", "--script", script.string(), "--data-dir",
                              data.string(), "--config-url", server.ConfigUrl()},
                             scratch);
        r.erase("wall_seconds");
        reports.push_back(r);
    }
    for (int run = 1; run < 5; ++run) EXPECT_EQ(reports[run], reports[0]) << "run " << run;
    EXPECT_EQ(reports[0]["remote_config"], true) << "the frames waited for the peer";
    EXPECT_EQ(server.Requests(), 5);
}

TEST(RunReportTest, StartsAlternatingOfflineAndOnlineKeepTheDevicesGroup) {
    ConfigServer server;
    brimo::test::TempDir scratch;
    const auto data = scratch / "data";
    std::vector<std::string> labels;
    for (int start = 0; start < 6; ++start) {
        const bool online = start % 2 == 1;
        SCOPED_TRACE("start " + std::to_string(start));
        // A new seed each start: a device drawn into a group again would land anywhere.
        Json r = RunHeadless(
            {"--frames", "5", "--seed", std::to_string(start + 1), "--data-dir", data.string(),
             "--config-url", online ? server.ConfigUrl() : brimo::test::kOfflineConfigUrl},
            scratch);
        EXPECT_EQ(r["remote_config"], online);
        labels.push_back(r.value("config_label", ""));
    }
    EXPECT_EQ(std::count(labels.begin(), labels.end(), labels.front()), 6)
        << testing::PrintToString(labels);
}

}  // namespace
