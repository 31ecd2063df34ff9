#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "red_packet/RedEnvelopeManager.h"
#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "tests/net/NetFixture.h"

namespace brimo::test {

/// One request as the loopback peer saw it.
struct SeenRequest {
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string body;
    /// The test's frame counter when the request arrived.
    int frame = 0;
};

/// What the peer answers: a status and a body.
struct PeerAnswer {
    int status = 200;
    std::string body;
};

/// The device of NetFixture plus an engine on a simulated clock, the red-packet layer's assets
/// and a reward server on an ephemeral loopback port whose answers the test chooses per path.
class RewardLayerFixture : public NetFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// "http://127.0.0.1:<port>/api" plus `suffix`.
    std::string BaseUrl(const std::string& suffix = "") const;
    /// A configuration with the layer switched on and the peer as its only server.
    vexa::RedPacketConfig Config(const std::string& suffix = "") const;
    /// Clones the layer template into the scene.
    vexa::RedEnvelopeManager* MakeLayer();
    /// Clones the layer, initialises it with Config() (or `config`) and `listener`, and runs the
    /// three frames that send the login, queue its answer and dispatch it.
    vexa::RedEnvelopeManager* StartLayer(std::shared_ptr<vexa::RedPacketListener> listener = {},
                                         vexa::RedPacketConfig config = {});

    /// Answers for a path below /api/ ("login/v2"); unknown paths answer an empty body.
    void Answer(const std::string& path, PeerAnswer answer);
    std::vector<SeenRequest> Seen();
    std::vector<SeenRequest> SeenAt(const std::string& path);
    /// The body of the last request at `path` ("/api/cash/v2"), parsed; null when none came.
    nlohmann::json LastBody(const std::string& path);

    /// Ends the run and starts a new one on the same device (settings, assets): what a player
    /// who quits and comes back has.
    void Restart();

    /// One frame; then waits until every exchange it started has ended, as a headless run does.
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// Frames for `seconds` of simulated time (50 frames a second).
    void Seconds(double seconds);
    /// Log lines seen since the last ClearLog (message only).
    std::vector<std::string> Logged(rt::LogType type);
    bool LoggedLine(rt::LogType type, const std::string& text);
    void ClearLog();

    std::unique_ptr<rt::Engine> engine_;
    int frame_ = 0;

  private:
    void MakeEngine();

    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, PeerAnswer> answers_;
    std::vector<SeenRequest> seen_;
    std::atomic<int> frameSeen_{0};
    int logListener_ = 0;
    std::vector<std::pair<rt::LogType, std::string>> log_;
};

/// Records every listener call.
struct RecordingListener : vexa::RedPacketListener {
    std::vector<std::string> calls;
    void onOpen() override { calls.push_back("onOpen"); }
    void onInitSuccess(const vexa::GCLogin& gc) override {
        calls.push_back("onInitSuccess " + std::to_string(gc.id));
    }
    void onRedPacketOpenCount() override { calls.push_back("onRedPacketOpenCount"); }
    void onRedPacketCloseCount() override { calls.push_back("onRedPacketCloseCount"); }
    void onShowWaitOpen() override { calls.push_back("onShowWaitOpen"); }
    void onCloseWaitOpen() override { calls.push_back("onCloseWaitOpen"); }
};

}  // namespace brimo::test
