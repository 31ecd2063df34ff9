// A headless game on the built-in configuration, whose simulated mediation network serves the
// rewarded videos a play script asks the game's ad glue for.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool AdsStarted() {
    auto* ads = VexaGames::ad::AdManager::Instance();
    return ads && ads->adapter();
}

/// Frames paced in real time until `ready` (at most 20 s): a configuration download that
/// fails or answers on another thread gets the time it takes, so the script's ad actions need
/// not wait out their limit under load.
template <class F>
void FramesUntil(GameHost& host, F ready) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready() && std::chrono::steady_clock::now() < giveUp) {
        host.engine().Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The built-in configuration plays on the simulated mediation network: a rewarded video is an
// overlay whose countdown pays the reward and whose close button takes it away; one closed
// before the countdown ends pays nothing.
TEST(AdScenarioTest, ASimulatedRewardedVideoCountsDownPaysAndClosesAndOneClosedEarlyPaysNothing) {
    TempDir dir;
    RefusedPort refused;
    std::ofstream(dir / "ad_simulator.json")
        << R"({"fill_rate": 1, "load_delay_seconds": 1, "ad_seconds": 3})";
    Options options;
    options.headless = true;
    options.dataDir = dir.path();
    options.configUrl = "http://127.0.0.1:" + std::to_string(refused.port()) + "/config?v={0}";
    GameHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    const std::string countdown = (dir / "countdown.png").string();
    ASSERT_TRUE(host.script().Load(R"({"seed": 3, "actions": [
        {"at": 0.1, "wait": {"ad_reward_ready": true}},
        {"at": 0.1, "ad": "reward"},
        {"at": 0.1, "sleep": 1.5},
        {"at": 0.1, "screenshot": ")" + countdown + R"("},
        {"at": 0.1, "expect": {"ads_rewarded": 0, "ad_reward_ready": false}},
        {"at": 0.1, "wait": {"ads_rewarded": 1}},
        {"at": 0.1, "sleep": 0.5},
        {"at": 0.1, "click": "AdOverlay/close"},
        {"at": 0.1, "wait": {"ad_reward_ready": true}},
        {"at": 0.1, "ad": "reward"},
        {"at": 0.1, "sleep": 1},
        {"at": 0.1, "click": "AdOverlay/close"},
        {"at": 0.1, "sleep": 3},
        {"at": 0.1, "expect": {"ads_rewarded": 1}},
        {"at": 0.1, "quit": true}]})",
                                   error))
        << error;
    FramesUntil(host, AdsStarted);
    ASSERT_TRUE(AdsStarted()) << "the built-in configuration came into force";
    EXPECT_EQ(host.Run(), 0);

    const nlohmann::ordered_json report = host.Report();
    EXPECT_EQ(report["remote_config"], false);
    EXPECT_EQ(report["ads_shown"]["reward"], 2);
    EXPECT_EQ(report["ads_rewarded"], 1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1) << "one reward counted";
    EXPECT_TRUE(std::filesystem::exists(countdown));

    const std::string journal = ReadFile(dir / "brimo.log");
    // The watched one, in order: shown, the countdown's end paying the reward, closed.
    std::size_t at = 0;
    for (const char* line : {
             "ad tracking: Max_RewardedVideo_Show {position=PlayScript}",
             "ad simulator: rewarded max_reward countdown over",
             "AdShowListener onClose:max_reward",
             "ad simulator: max_reward closed\n",
             "ad tracking: Max_RewardedVideo_ismiss {position=PlayScript}",
             "AdShowListener onDissmiss:max_reward",
             "ad simulator: max_reward closed before the countdown ended",
         }) {
        const std::size_t found = journal.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after offset " << at;
        at = found;
    }
    EXPECT_EQ(journal.find("AdShowListener onClose:max_reward", at), std::string::npos)
        << "closed early: no reward";
}

}  // namespace
}  // namespace brimo::test
