/*
 * Runs the reward layer against an HTTP server in the same process, with an engine whose simulated
 * time advances only through Frame. The server's threads record requests and look up answers while
 * the test thread sets and reads them, so answers_, seen_ and log_ are accessed under mutex_.
 * Frame also waits for running exchanges, which makes network results arrive at predictable
 * frames. Restart replaces the engine but keeps the server, its answers and the records.
 */
#include "tests/red_packet/RewardLayerFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "net/NetworkManager.h"
#include "net/TipsManager.h"
#include "platform/PlatformComponents.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "ui_framework/EWindowPriority.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/UIFrameworkRegistration.h"

namespace brimo::test {

namespace fs = std::filesystem;

void RewardLayerFixture::SetUp() {
    // Must come first, since the copies below go into the base fixture's dir_.
    NetFixture::SetUp();
    // The layer's own assets next to the fixture's build configuration.
    const fs::path source = std::getenv("BRIMO_ASSETS");
    // BRIMO_ASSETS has to name the asset directory; a file missing there makes copy_file throw.
    for (const char* file : {"RedPacket/RedEnvelope.json", "TipsManager.json",
                             "LanguageLocalizationManager.json", "Localization.csv",
                             "UIRoot.json", "UIAutoMask.json", "UI/GetCashWindow.json"}) {
        fs::create_directories((dir_ / "assets" / file).parent_path());
        fs::copy_file(source / file, dir_ / "assets" / file, fs::copy_options::overwrite_existing);
    }

    vexa::uiframework::RegisterUIFrameworkComponents();
    VexaGames::Utils::RegisterPlatformComponents();
    vexa::uiframework::RegisterWindowPriorityLayers();
    vexa::RegisterRedPacketComponents();
    // Static state outlives a test, so it is reset here to keep one test's settings out of the
    // next.
    vexa::RedEnvelopeManager::notificationInit = nullptr;
    vexa::RedEnvelopeManager::serverUrlOverride.clear();
    vexa::RedEnvelopeManager::isShow = false;
    vexa::NetworkManager::errorHandlerAction.Clear();

    MakeEngine();

    // The callback captures this fixture, so TearDown needs the returned handle to remove it.
    logListener_ = rt::Log::AddListener(
        [this](const std::string& message, const std::string&, rt::LogType type) {
            std::lock_guard lock(mutex_);
            log_.emplace_back(type, message);
        });

    // Runs on a server thread. The answer is copied under the lock and sent after its release; a
    // path without an entry gets the default, status 200 and an empty body.
    server_.Post(R"(/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        PeerAnswer answer;
        {
            std::lock_guard lock(mutex_);
            // Keeps the path as it was sent. Only the lookup drops extra slashes, so
            // "/api//login/v2" finds the answer for "login/v2" but is recorded with both slashes.
            SeenRequest seen{req.path, {}, req.body, frameSeen_.load()};
            for (const auto& [name, value] : req.headers) seen.headers.emplace(name, value);
            seen_.push_back(std::move(seen));
            std::string path = req.matches[1];
            // A doubled slash reaches the same answer, as the development server does.
            while (!path.empty() && path.front() == '/') path.erase(0, 1);
            if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
        }
        res.status = answer.status;
        res.set_content(answer.body, "application/json");
    });
    // One request per connection, so stopping the peer never waits for an idle keep-alive.
    server_.set_keep_alive_max_count(1);
    // Binding first makes the port known before the thread starts. listen_after_bind blocks, hence
    // the separate thread, and the wait for is_running keeps a test from sending too early.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    serverThread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RewardLayerFixture::MakeEngine() {
    // Each frame advances simulated time by 0.02 s; Seconds relies on this rate.
    engine_ = std::make_unique<rt::Engine>(std::make_unique<rt::SimulatedClock>(1.0 / 50.0));
    engine_->AddSystem(std::make_unique<rt::HttpSystem>());
    engine_->AddSystem(std::make_unique<rt::TweenEngine>());
}

void RewardLayerFixture::Restart() {
    // The open windows are static; none may outlive the run.
    if (auto* windows = vexa::uiframework::GameUIManager::GetInstance()) windows->CloseAllUI();
    // Gives the closed windows a frame to go away while their engine still exists.
    Frame();
    // Released explicitly, because the assignment in MakeEngine would build the new engine while
    // the old one is still alive.
    engine_.reset();
    vexa::NetworkManager::errorHandlerAction.Clear();
    MakeEngine();
}

void RewardLayerFixture::TearDown() {
    // The engine goes first so that nothing sends requests to a stopping server. The join must
    // precede the end of the fixture, whose members the handler uses; the thread is not joinable
    // if SetUp failed before starting it.
    engine_.reset();
    server_.stop();
    if (serverThread_.joinable()) serverThread_.join();
    rt::Log::RemoveListener(logListener_);
    vexa::NetworkManager::errorHandlerAction.Clear();
    vexa::RedEnvelopeManager::notificationInit = nullptr;
    NetFixture::TearDown();
}

std::string RewardLayerFixture::BaseUrl(const std::string& suffix) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api" + suffix;
}

vexa::RedPacketConfig RewardLayerFixture::Config(const std::string& suffix) const {
    vexa::RedPacketConfig config;
    config.isOpenRedEnvelope = true;
    config.redPacketServerUrl = {BaseUrl(suffix)};
    return config;
}

// Returns null if the template can't be loaded. The layer is neither initialised nor shown yet.
vexa::RedEnvelopeManager* RewardLayerFixture::MakeLayer() {
    auto tpl = rt::Assets::LoadTemplate(vexa::RedEnvelopeManager::kTemplatePath);
    if (!tpl) return nullptr;
    rt::SceneObject* root = engine_->scene().Clone(*tpl);
    return root->GetComponent<vexa::RedEnvelopeManager>();
}

vexa::RedEnvelopeManager* RewardLayerFixture::StartLayer(
    std::shared_ptr<vexa::RedPacketListener> listener, vexa::RedPacketConfig config) {
    vexa::RedEnvelopeManager* manager = MakeLayer();
    if (!manager) return nullptr;
    // A switched-off configuration counts as none given and is replaced. To test a layer that is
    // off, use MakeLayer and call Init directly.
    if (!config.isOpenRedEnvelope) config = Config();
    manager->Init(config, std::move(listener));
    manager->Show();
    Frames(3);
    return manager;
}

void RewardLayerFixture::Answer(const std::string& path, PeerAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

std::vector<SeenRequest> RewardLayerFixture::Seen() {
    // Returns a copy, so callers can go through it while the server thread adds requests.
    std::lock_guard lock(mutex_);
    return seen_;
}

nlohmann::json RewardLayerFixture::LastBody(const std::string& path) {
    std::vector<SeenRequest> at = SeenAt(path);
    // Parsing doesn't throw: a malformed body gives a discarded value, which differs from the null
    // for no request.
    return at.empty() ? nlohmann::json() : nlohmann::json::parse(at.back().body, nullptr, false);
}

void RewardLayerFixture::Seconds(double seconds) {
    // Rounds to the nearest frame: 0.25 s is 12.5 frames and runs 13.
    Frames(static_cast<int>(seconds * 50 + 0.5));
}

std::vector<SeenRequest> RewardLayerFixture::SeenAt(const std::string& path) {
    std::vector<SeenRequest> at;
    for (auto& s : Seen())
        if (s.path == path) at.push_back(s);
    return at;
}

void RewardLayerFixture::Frame() {
    // Counted before the engine runs, so a request sent during frame 3 is recorded with 3. The
    // copy is atomic because the server thread reads it.
    frameSeen_ = ++frame_;
    engine_->Frame();
    // Uses real time, as the simulated clock stands still here. After 10 seconds the wait ends
    // without a failure, so a stuck exchange can't hang the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rt::Http::Instance().Active() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<std::string> RewardLayerFixture::Logged(rt::LogType type) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (auto& [t, m] : log_)
        if (t == type) lines.push_back(m);
    return lines;
}

bool RewardLayerFixture::LoggedLine(rt::LogType type, const std::string& text) {
    // Logged takes mutex_ itself, and the mutex is not recursive, so this must not be called with
    // the lock held. Any part of a line matches.
    for (auto& line : Logged(type))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void RewardLayerFixture::ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

}  // namespace brimo::test
