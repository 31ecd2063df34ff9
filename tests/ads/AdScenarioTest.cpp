// A headless game whose built-in configuration's debug network serves the ads a play script
// asks the game's ad glue for.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "ads/AdManager.h"
#include "desktop/GameHost.h"
#include "runtime/storage/Prefs.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace brimo::test {
namespace {

/// A loopback port that refuses connections for as long as the object lives: bound, never
/// listening, so no other program can take it meanwhile.
class RefusedPort {
  public:
    RefusedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(addr.sin_port);
    }
    ~RefusedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

bool AdsStarted() {
    auto* ads = VexaGames::ad::AdManager::Instance();
    return ads && ads->adapter();
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AdScenarioTest, TheDebugNetworkServesARewardedVideoAndAnInterstitialThroughTheAdGlue) {
    TempDir dir;
    RefusedPort refused;
    Options options;
    options.headless = true;
    options.dataDir = dir.path();
    options.configUrl = "http://127.0.0.1:" + std::to_string(refused.port()) + "/config?v={0}";
    GameHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    ASSERT_TRUE(host.script().Load(R"({"seed": 3, "actions": [
        {"at": 0.5, "ad": "reward"},
        {"at": 1.0, "ad": "interstitial"},
        {"at": 1.5, "expect": {"balls": {"min": 1}}},
        {"at": 2.0, "quit": true}]})",
                                   error))
        << error;
    // The configuration download fails on another thread; frames paced in real time give it
    // the time it takes, so the ad actions need not wait out their limit under load.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!AdsStarted() && std::chrono::steady_clock::now() < giveUp) {
        host.engine().Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(AdsStarted()) << "the built-in configuration came into force";
    EXPECT_EQ(host.Run(), 0);

    const nlohmann::ordered_json report = host.Report();
    EXPECT_EQ(report["remote_config"], false) << "the built-in configuration is in force";
    EXPECT_EQ(
        report["ads_shown"],
        (nlohmann::ordered_json{{"reward", 1}, {"interstitial", 1}, {"image_interstitial", 0}}));
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1) << "the reward was counted";
    EXPECT_EQ(rt::Prefs::Instance().GetInt("RewardShowCount"), 1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("InterstitialShowCount"), 1);

    // Until the tracking façade is wired in, the ad layer's tracking calls go to the log.
    const std::string journal = ReadFile(dir / "brimo.log");
    for (const char* line : {
             "ad tracking: CanShowReward {canShow=True, numCount=1}",
             "ad tracking: RewardVideo_ReqeustShow",
             "ad tracking (maker): DebugReward",
             "ad tracking: CanShowInterstitial {canShow=True, numCount=1}",
             "ad tracking: Interstitial_RequestShow",
             "ad tracking (maker): DebugInterstitial",
             "show debug banner!",
             "show debug splash",
         })
        EXPECT_NE(journal.find(line), std::string::npos) << line;
    EXPECT_LT(journal.find("RewardVideo_ReqeustShow"), journal.find("Interstitial_RequestShow"));
}

}  // namespace
}  // namespace brimo::test
