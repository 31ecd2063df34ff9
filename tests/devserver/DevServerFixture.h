#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "tests/support/TempDir.h"

namespace brimo::devserver::test {

/// A server on an ephemeral loopback port with its own database, a clock the test moves,
/// delay faults that record instead of sleeping, and the request log captured.
class DevServerFixture : public ::testing::Test {
  public:
    static constexpr const char* kPackage = "com.vexa.brimo";
    static constexpr std::int64_t kStartMs = 1'700'000'000'000;

    /// Economy with every draw going the player's way and no pacing, so tests choose what varies.
    static EconomyConfig generousEconomy();

  protected:
    void TearDown() override;

    /// (Re)starts the server on the fixture's database.
    void start(EconomyConfig economy = generousEconomy(), std::uint64_t seed = 1);
    void stop();

    httplib::Result post(const std::string& path, const std::string& body,
                         const std::string& device = "device-A",
                         const std::string& package = kPackage);
    /// Posts a reward request, expects HTTP 200 and a JSON object.
    nlohmann::json call(const std::string& path, const nlohmann::json& body,
                        const std::string& device = "device-A");
    /// A login as the client sends it; answers the reply.
    nlohmann::json login(const std::string& device, std::int64_t userId = 0);
    nlohmann::json admin(const std::string& path);
    httplib::Result get(const std::string& path);
    /// Sends `bytes` as they are on a connection of its own, closes the sending side when
    /// `halfClose`, and answers everything the server sent until it closed (or `waitMs` passed).
    std::string raw(const std::string& bytes, bool halfClose = true, int waitMs = 5000);
    /// The status code of a raw answer; 0 when there is none.
    static int statusOf(const std::string& answer);
    /// A connection to the server, or -1.
    int connectRaw();

    void advance(std::int64_t ms) { now_ += ms; }
    std::vector<std::string> logLines();
    std::vector<std::int64_t> sleeps();

    brimo::test::TempDir dir_;
    std::vector<Fault> faultsAtStart_;
    HttpLimits httpLimits_;
    /// The server's own log (standard error) instead of the captured one.
    bool serverLog_ = false;
    bool clientClock_ = false;
    std::unique_ptr<DevServer> server_;

  private:
    std::atomic<std::int64_t> now_{kStartMs};
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<std::int64_t> sleeps_;
};

}  // namespace brimo::devserver::test
