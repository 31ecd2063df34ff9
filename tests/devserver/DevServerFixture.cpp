#include "tests/devserver/DevServerFixture.h"

#include <fstream>

namespace brimo::devserver::test {

EconomyConfig DevServerFixture::generousEconomy() {
    EconomyConfig e;
    e.minGrantIntervalMs = 0;
    e.grantProbability = 1.0;
    e.newPlayerGrantProbability = 1.0;
    return e;
}

void DevServerFixture::TearDown() {
    stop();
}

void DevServerFixture::start(EconomyConfig economy, std::uint64_t seed) {
    stop();
    std::filesystem::create_directories(dir_ / "config");
    DevServerOptions o;
    o.port = 0;
    o.dbPath = dir_ / "data" / "devserver.db";
    o.configDir = dir_ / "config";
    o.economy = std::move(economy);
    o.seed = seed;
    o.faults = faultsAtStart_;
    o.clock = [this] { return now_.load(); };
    o.sleep = [this](std::chrono::milliseconds d) {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(d.count());
    };
    o.log = [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        log_.push_back(line);
    };
    server_ = std::make_unique<DevServer>(std::move(o));
    server_->start();
}

void DevServerFixture::stop() {
    if (server_) server_->stop();
    server_.reset();
}

httplib::Result DevServerFixture::post(const std::string& path, const std::string& body,
                                       const std::string& device, const std::string& package) {
    httplib::Client cli("127.0.0.1", server_->port());
    httplib::Headers headers;
    if (!package.empty()) headers.emplace("gamePackage", package);
    if (!device.empty()) headers.emplace("deviceudid", device);
    return cli.Post(path, headers, body, "application/json");
}

nlohmann::json DevServerFixture::call(const std::string& path, const nlohmann::json& body,
                                      const std::string& device) {
    auto res = post(path, body.dump(), device);
    EXPECT_TRUE(res) << path;
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_TRUE(j.is_object()) << path << ": " << res->body;
    return j;
}

nlohmann::json DevServerFixture::login(const std::string& device, std::int64_t userId) {
    return call("/api/login/v2",
                {{"userID", userId},
                 {"device", "android"},
                 {"deviceidfa", "idfa-" + device},
                 {"appversion", "1.0.0"},
                 {"deviceudid", device},
                 {"gamePackage", kPackage},
                 {"realGamePackage", kPackage},
                 {"channelId", "default"},
                 {"IMEI", ""},
                 {"OAID", ""},
                 {"Android_id", "android-" + device}},
                device);
}

httplib::Result DevServerFixture::get(const std::string& path) {
    httplib::Client cli("127.0.0.1", server_->port());
    return cli.Get(path);
}

nlohmann::json DevServerFixture::admin(const std::string& path) {
    auto res = get(path);
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200) << res->body;
    return nlohmann::json::parse(res->body, nullptr, false);
}

std::vector<std::string> DevServerFixture::logLines() {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::int64_t> DevServerFixture::sleeps() {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

}  // namespace brimo::devserver::test
