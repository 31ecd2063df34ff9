#include "desktop/GameHost.h"

#include <SDL.h>

#include "ads/AdScriptSupport.h"
#include "config/BrimoConfig.h"
#include "config/ConfigManager.h"
#include "config/GameConfigHelper.h"
#include "config/GameConfigManager.h"
#include "config/StaticStarts.h"
#include "desktop/AdSimulator.h"
#include "desktop/AnalyticsHost.h"
#include "desktop/AssetCheck.h"
#include "desktop/ClickCounter.h"
#include "desktop/NativeOverlay.h"
#include "desktop/RedPacketWiring.h"
#include "desktop/SessionBot.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "game/GameScene.h"
#include "game/GameScriptSupport.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "runtime/core/Random.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/java/JavaMessages.h"
#include "ui_framework/EWindowPriority.h"
#include "ui_framework/SceneLoaded.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "runtime/assets/Assets.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Display.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/render/WindowDisplay.h"
#include "runtime/storage/Prefs.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/EventSystem.h"

namespace brimo {

using Json = nlohmann::ordered_json;

namespace {

// The headless default when neither a frame count nor a script bounds the run: ten seconds.
constexpr long kDefaultHeadlessFrames = 600;

}  // namespace

GameHost::GameHost(Options options) : options_(std::move(options)) {
    // The report counts every error of the run, those of the start-up included.
    rt::Log::ResetCounters();
    // The bot plays on the simulated clock, seeded by its own seed unless --seed says more.
    if (options_.bot && !options_.seed) options_.seed = *options_.bot;
    headless_ =
        options_.bot || options_.headless || !std::getenv("DISPLAY") || !*std::getenv("DISPLAY");
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::unique_ptr<rt::Clock> clock;
    if (headless_) {
        auto simulated =
            std::make_unique<rt::SimulatedClock>(options_.frameTime, options_.clockStartMs);
        calendar_ = simulated->CalendarSource();
        clock = std::move(simulated);
    } else {
        clock = std::make_unique<rt::RealClock>();
    }
    engine_ = std::make_unique<rt::Engine>(std::move(clock));
    if (calendar_) InstallSimulatedTime();
    RegisterCoreVerbs();
    RegisterAnalyticsVerbs(script_);
}

GameHost::~GameHost() {
    engine_.reset();
    if (calendar_) {
        rt::Calendar::SetSource(nullptr);
        rt::Http::SetCommonHeaders(nullptr);
        rt::Http::SetOneAtATime(false);
    }
    if (logListener_) rt::Log::RemoveListener(logListener_);
}

void GameHost::InstallSimulatedTime() {
    // Headless, whatever the options: the calendar, the servers' "now" and every pacing the
    // game puts on real time follow the frames, so a run never depends on the machine's speed
    // or the time of day it runs at.
    rt::Calendar::SetSource(calendar_);
    rt::Http::SetCommonHeaders([clock = calendar_] {
        return std::vector<std::pair<std::string, std::string>>{
            {"X-Brimo-Clock", std::to_string(clock())}};
    });
    // Requests sent in one frame reach the server in that order, never side by side.
    rt::Http::SetOneAtATime(true);
}

bool GameHost::Prepare(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        error = "cannot create the data directory " + dataDir_.string() + ": " + ec.message();
        return false;
    }
    logFile_ = std::make_shared<std::ofstream>(dataDir_ / "brimo.log", std::ios::app);
    logListener_ = rt::Log::AddListener(
        [file = logFile_, lock = std::make_shared<std::mutex>()](
            const std::string& msg, const std::string& trace, rt::LogType type) {
            static const char* names[] = {"log", "warning", "error", "exception"};
            // SDK and Java callbacks log from their own threads.
            std::lock_guard guard(*lock);
            *file << names[static_cast<int>(type)] << ": " << msg << '\n';
            if (!trace.empty()) *file << trace << '\n';
            file->flush();
        });

    if (!options_.script.empty()) {
        if (!headless_) {
            error = "--script needs --headless";
            return false;
        }
        if (!script_.LoadFile(options_.script, error)) return false;
    }
    std::optional<std::uint64_t> given = options_.seed ? options_.seed : script_.seed();
    rt::Random::Seed(given ? *given : static_cast<std::uint64_t>(std::random_device{}()));
    // With a seed, what a fresh installation draws (its device and installation ids, its test
    // group) and the maker's tracker's sampling replay too, from a sequence of their own.
    if (given)
        rt::IndependentRandom::Seed(*given ^ 0x9E3779B97F4A7C15ull);
    else
        rt::IndependentRandom::SeedFromSystem();
    rt::Prefs::Init(dataDir_ / "prefs.db");
    if (options_.bot) SeedBotIdentity();
    InstallPlatform();
    if (options_.scene.empty()) {
        if (std::string why = CheckGameAssets(); !why.empty()) {
            error = why;
            return false;
        }
    }
    if (!InstallRuntime(error)) return false;
    StartAnalytics(*this);
    VexaGames::Config::RunStaticStarts();
    if (!BuildScene(error)) return false;
    StartConfiguration();
    const Json report = Report();
    for (const auto& [name, value] : report.items()) reportFieldNames_.push_back(name);
    prepared_ = true;
    // Now that the report's fields are known, a script that names another one is refused.
    return script_.Recheck(error);
}

void GameHost::SeedBotIdentity() {
    // A new installation makes its ids at random; a bot session's come from its seed, so that
    // the server's draws for this player, keyed by its device, replay.
    std::mt19937_64 ids(*options_.bot ^ 0x1D5EED1D5ull);
    auto guid = [&ids](bool dashes) {
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (int i = 0; i < 32; ++i) {
            if (dashes && (i == 8 || i == 12 || i == 16 || i == 20)) s += '-';
            s += digits[ids() & 0xF];
        }
        return s;
    };
    rt::Prefs& prefs = rt::Prefs::Instance();
    SetDesktopInstallationId(prefs, guid(true));
    using VexaGames::Utils::GameUtils;
    if (!prefs.HasKey(GameUtils::CommonUtils_UDID))
        prefs.SetString(GameUtils::CommonUtils_UDID,
                        guid(true) + "-" + std::to_string(options_.clockStartMs));
    if (prefs.GetString(GameUtils::kAccountKey).empty())
        prefs.SetString(GameUtils::kAccountKey, guid(false));
}

void GameHost::InstallPlatform() {
    // The stand-ins for the Android side must be in place before anything asks the bridge.
    auto backend = std::make_shared<rt::java::DesktopJavaBackend>();
    rt::java::JavaBridge::SetBackend(backend);
    DesktopPluginSettings settings;
    settings.lang = options_.lang;
    settings.dataDir = dataDir_;
    settings.manifestMetaData = {{"VXChannelID", "desktop"}};
    settings.showTip = [](const std::string& text) { NativeTip::Show(text); };
    settings.showRatePrompt = [] { RatePrompt::Show(); };
    RegisterDesktopPlugins(*backend, std::move(settings));
    VexaGames::Utils::GamePlugin::SetNativeTipsSwitch([] {
        auto config = VexaGames::Config::GameConfigHelper::Instance();
        return config && config->shouldOpenNativeTips();
    });
}

void GameHost::StartConfiguration() {
    // The start-up wiring loads the configuration and starts ads and red packets from it.
    rt::SceneObject* wiring = engine_->scene().CreateObject("GameConfigManager");
    auto* manager = wiring->AddComponent<GameConfigManager>();
    manager->configUrlOverride = options_.configUrl;
    AddReportField(AddAdReportFields);
    AddReportField([](Json& r) {
        const BrimoConfig& config =
            VexaGames::Config::ConfigManager<BrimoConfig>::Instance().GetConfig();
        r["config_label"] = config.getUserLabel();
        r["remote_config"] = VexaGames::Config::GameConfigHelper::IsRemoteConfigLoaded();
    });
}

bool GameHost::InstallRuntime(std::string& error) {
    // The game's registration covers the runtime's, the window framework's and the platform's
    // component types.
    RegisterGameComponents();
    vexa::uiframework::RegisterWindowPriorityLayers();
    RegisterNativeOverlays();  // its layer sorts above every window layer
    RegisterDesktopComponents();

    // Systems run in the order added: script input, completions from other threads, then
    // fixed-step tweens before the physics step, sound, pointer routing and drawing.
    if (headless_) engine_->AddSystem(std::make_unique<PlayScriptSystem>(script_));
    if (options_.bot)
        bot_ = &engine_->AddSystem(
            std::make_unique<SessionBot>(*this, *options_.bot, options_.botMinutes));
    engine_->AddSystem(std::make_unique<rt::HttpSystem>());
    engine_->AddSystem(std::make_unique<rt::java::JavaMessageSystem>());
    // Ad fill draws follow the run's seed, or a fixed one: never the wall clock.
    const std::uint64_t adSeed = options_.seed.value_or(script_.seed().value_or(0x5EEDAD5ull));
    auto desktopBackend =
        std::dynamic_pointer_cast<rt::java::DesktopJavaBackend>(rt::java::JavaBridge::Backend());
    InstallAdSimulator(*engine_, desktopBackend.get(), dataDir_, adSeed, headless_,
                       DesktopPluginSettings{}.density);
    engine_->AddSystem(std::make_unique<rt::TweenEngine>());
    engine_->AddSystem(std::make_unique<rt::PhysicsWorld>(engine_->scene()));
    engine_->AddSystem(std::make_unique<rt::AudioSystem>(headless_ ? rt::AudioBackend::Silent
                                                                   : rt::AudioBackend::Auto));
    engine_->AddSystem(std::make_unique<rt::EventSystem>());
    if (!headless_) {
        auto window = std::make_unique<rt::WindowDisplay>();
        if (std::string why = WindowProblem(*window); !why.empty()) {
            noDisplay_ = true;
            const char* display = std::getenv("DISPLAY");
            error = "cannot open a window on display " + std::string(display ? display : "") +
                    " (" + why + "); --headless plays without one";
            return false;
        }
        display_ = &engine_->AddSystem(std::move(window));
        display_->AddFocusGainedListener([] { NotifyDesktopForeground(); });
        return true;
    }
    // Headless frames are drawn only when a picture is asked for, which keeps runs fast.
    display_ = &engine_->AddSystem(std::make_unique<rt::SoftwareDisplay>());
    display_->SetAutoDraw(options_.drawEveryFrame);
    return true;
}

std::string GameHost::WindowProblem(const rt::WindowDisplay& window) {
    if (!window.ok()) return SDL_GetError();
    // A display that cannot be reached makes the window library fall back on drivers that
    // draw nowhere; a window there is no window, unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((name == "offscreen" || name == "dummy" || name == "evdev") && !(asked && name == asked))
        return "only the " + name + " video driver started";
    return "";
}

bool GameHost::BuildScene(std::string& error) {
    if (options_.scene.empty()) {
        BuildGameScene(engine_->scene());
        AddReportField(AddGameReportFields);
        AddRedPacketLayer(*this);
    } else {
        auto tpl = rt::Assets::LoadTemplate(options_.scene);
        if (!tpl) {
            error = "no scene template " + options_.scene + " under " + rt::Assets::Root().string();
            return false;
        }
        engine_->scene().Clone(*tpl);
    }
    vexa::uiframework::SceneLoaded::Notify();
    return true;
}

bool GameHost::SaveScreenshot(const std::filesystem::path& file) {
    if (!display_) return false;
    if (!display_->autoDraw()) display_->DrawNow();
    if (!display_->SaveScreenshot(file)) return false;
    rt::Log::Info("screenshot written to " + file.string());
    return true;
}

long GameHost::FrameLimit() const {
    if (options_.frames) return *options_.frames;
    // The bot ends the run itself; the limit only guards against a clock that stood still.
    if (options_.bot)
        return static_cast<long>(std::ceil(options_.botMinutes * 60.0 / options_.frameTime)) + 10;
    if (script_.actions().empty()) return kDefaultHeadlessFrames;
    // Without a quit, one second past the last action; with one, until it comes, bounded in
    // case the script waits for something that never comes. Times and sleeps are bounded, so
    // the count is too; the cap only guards a script of very many sleeps.
    double seconds = script_.LastActionTime() + 1.0;
    if (script_.HasQuit()) {
        seconds = script_.LastActionTime() + kScriptGraceSeconds;
        for (const PlayScript::Action& a : script_.actions())
            if (a.verb == "sleep") seconds += a.argument->get<double>();
    }
    return static_cast<long>(std::min(std::ceil(seconds / options_.frameTime), 1e15));
}

void GameHost::FailAction(const std::string& why) {
    ++failures_;
    const PlayScript::Action* running = script_.Pending();
    rt::Log::Error((running ? PlayScript::Describe(*running) + ": " : std::string()) + why);
}

void GameHost::CheckUnfinishedScript() {
    // A limit the user set is theirs to cut a script short with.
    const PlayScript::Action* pending = script_.Pending();
    if (options_.frames || !pending || engine_->QuitRequested()) return;
    ++failures_;
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", rt::Time::state().realtime);
    std::string message = std::string("the run stopped at ") + at + " s with " +
                          PlayScript::Describe(*pending) + " not run";
    if (script_.HasQuit())
        message += "; the script's quit did not come within " +
                   std::to_string(int(kScriptGraceSeconds)) + " s of its last action's time";
    rt::Log::Error(message);
}

int GameHost::Run() {
    started_ = rt::WallClock::Now();
    if (headless_) {
        long limit = FrameLimit();
        for (long i = 0;
             (limit < 0 || i < limit) && !engine_->QuitRequested() && !stopSignal_.load(); ++i) {
            engine_->Frame();
        }
    } else {
        // About 60 frames a second; the display may also wait for vsync.
        using namespace std::chrono;
        auto next = rt::WallClock::Now();
        while (!engine_->QuitRequested() && !stopSignal_.load()) {
            engine_->Frame();
            next += microseconds(16667);
            auto now = rt::WallClock::Now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else
                next = now;
        }
    }
    // A run stopped by a signal finished its frame: its picture is still the last frame's.
    const int signal = stopSignal_.load();
    if (!signal && headless_) CheckUnfinishedScript();
    if (!options_.screenshot.empty()) {
        if (SaveScreenshot(options_.screenshot)) {
            std::fprintf(stderr, "screenshot: %s\n", options_.screenshot.c_str());
        } else {
            ++failures_;
            rt::Log::Error("--screenshot: cannot write " + options_.screenshot.string());
        }
    }
    if (signal) return 128 + signal;
    return failures_ > 0 ? 1 : 0;
}

void GameHost::AddReportField(std::function<void(Json&)> field) {
    reportFields_.push_back(std::move(field));
}

Json GameHost::Report() const {
    Json r;
    r["frames"] = rt::Time::frameCount();
    r["sim_seconds"] = std::round(rt::Time::state().realtime * 1000.0) / 1000.0;
    r["wall_seconds"] = std::round(rt::WallClock::SecondsSince(started_) * 1000.0) / 1000.0;
    r["errors"] = rt::Log::ErrorCount();
    for (auto& f : reportFields_) f(r);
    return r;
}

}  // namespace brimo
