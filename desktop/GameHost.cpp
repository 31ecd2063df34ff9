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
#include "desktop/ComponentTypes.h"
#include "desktop/NativeOverlay.h"
#include "desktop/RedPacketWiring.h"
#include "desktop/recording/RecordingClocks.h"
#include "desktop/recording/SessionRecorder.h"
#include "desktop/recording/SessionReplay.h"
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
#include "runtime/ui/Font.h"
#include "runtime/ui/PointerRouter.h"

namespace brimo {

using Json = nlohmann::ordered_json;

namespace {

// The headless default when neither a frame count nor a script bounds the run: ten seconds.
constexpr long kDefaultHeadlessFrames = 600;

}  // namespace

GameHost::GameHost(Options options) : options_(std::move(options)) {
    // The report counts every error of the run, those of the start-up included.
    rt::Log::ResetCounters();
    // A replay's options come from its recording; a recording that cannot be read stops
    // Prepare, and the run goes on only so far as to say so.
    if (!options_.replay.empty() && !LoadReplay(replayError_)) replayRecording_.reset();
    // The bot plays on the simulated clock, seeded by its own seed unless --seed says more.
    if (options_.bot && !options_.seed) options_.seed = *options_.bot;
    headless_ =
        options_.bot || options_.headless || !std::getenv("DISPLAY") || !*std::getenv("DISPLAY");
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    if (!options_.replay.empty() && options_.dataDir.empty()) {
        // A replay starts from the recording's settings, never from this machine's.
        std::string pattern = (std::filesystem::temp_directory_path() / "brimo-replay-XXXXXX").string();
        if (::mkdtemp(pattern.data())) temporaryDataDir_ = dataDir_ = pattern;
    }
    std::unique_ptr<rt::Clock> clock;
    if (replayRecording_) {
        clock = recording::SessionReplay::MakeClock(*replayRecording_, calendar_);
    } else if (headless_) {
        auto simulated =
            std::make_unique<rt::SimulatedClock>(options_.frameTime, options_.clockStartMs);
        calendar_ = simulated->CalendarSource();
        clock = std::move(simulated);
    } else {
        // A window records its run: its calendar then follows the frames' clock readings, so
        // that a replay reads the same dates and times.
        auto recorded = std::make_unique<recording::RecordedRealClock>(rt::WallClock::UnixMillis());
        recordedClock_ = recorded.get();
        calendar_ = recorded->CalendarSource();
        clock = std::move(recorded);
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
    logFile_.reset();
    if (!temporaryDataDir_.empty()) {
        rt::Prefs::Init({});  // the store's file goes with the folder
        std::error_code ec;
        std::filesystem::remove_all(temporaryDataDir_, ec);
    }
}

void GameHost::InstallSimulatedTime() {
    // Headless, whatever the options: the calendar, the servers' "now" and every pacing the
    // game puts on real time follow the frames, so a run never depends on the machine's speed
    // or the time of day it runs at.
    rt::Calendar::SetSource(calendar_);
    if (!headless_) return;  // a window's requests go out as they come
    rt::Http::SetCommonHeaders([clock = calendar_] {
        return std::vector<std::pair<std::string, std::string>>{
            {"X-Brimo-Clock", std::to_string(clock())}};
    });
    // Requests sent in one frame reach the server in that order, never side by side.
    rt::Http::SetOneAtATime(true);
}

bool GameHost::Prepare(std::string& error) {
    // Reading fontconfig's files takes a while; the scene's first text waits for it here.
    std::jthread fonts([] { rt::Font::LoadFontconfig(); });
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        error = "cannot create the data directory " + dataDir_.string() + ": " + ec.message();
        return false;
    }
    if (!options_.replay.empty()) {
        if (!replayRecording_) {
            error = replayError_;
            return false;
        }
        if (std::filesystem::exists(dataDir_ / "prefs.db")) {
            error = "--data-dir " + dataDir_.string() +
                    " holds settings already; a replay starts from the recording's: give a new "
                    "or empty folder";
            return false;
        }
    }
    logStart_ = std::filesystem::file_size(dataDir_ / "brimo.log", ec);
    if (ec) logStart_ = 0;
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

    if (replayRecording_) {
        const Json& text = replayRecording_->header["options"]["script"];
        if (text.is_string() && !script_.Load(text.get<std::string>(), error)) {
            error = "the recording's play script: " + error;
            return false;
        }
    } else if (!options_.script.empty()) {
        if (!headless_) {
            error = "--script needs --headless";
            return false;
        }
        if (!script_.LoadFile(options_.script, error)) return false;
    }
    std::optional<std::uint64_t> given = options_.seed ? options_.seed : script_.seed();
    // A recorded run replays from its seed: without one given, it draws one and keeps it.
    if (!given && RecordsThisRun()) {
        given = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        options_.seed = given;
    }
    runSeed_ = given ? *given : static_cast<std::uint64_t>(std::random_device{}());
    rt::Random::Seed(runSeed_);
    // With a seed, what a fresh installation draws (its device and installation ids, its test
    // group) and the maker's tracker's sampling replay too, from a sequence of their own.
    if (given)
        rt::IndependentRandom::Seed(*given ^ 0x9E3779B97F4A7C15ull);
    else
        rt::IndependentRandom::SeedFromSystem();
    rt::Prefs::Init(dataDir_ / "prefs.db");
    if (replayRecording_ && !ApplyReplayStart(error)) return false;
    if (replayRecording_ && !options_.botShots.empty()) options_.botShots = dataDir_ / "replay-shots";
    if (options_.bot) SeedBotIdentity();
    if (RecordsThisRun()) settingsAtStart_ = SettingsAtStart();
    InstallPlatform();
    // Templates are checked against the registered types as they load.
    RegisterEveryComponentType();
    if (options_.scene.empty()) {
        if (std::string why = CheckGameAssets(); !why.empty()) {
            error = why;
            return false;
        }
    }
    if (!InstallRuntime(error)) return false;
    if (!StartRecordingOrReplay(error)) return false;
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
    if (replayRecording_) {
        const Json& device = replayRecording_->header["device"];
        DesktopDevice d;
        d.locale = device.value("locale", std::string());
        d.sysname = device.value("sysname", std::string("Linux"));
        d.release = device.value("release", std::string());
        d.machine = device.value("machine", std::string());
        settings.device = d;
    }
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
    // A recorded or replayed run takes each of the network's events in the frame it comes in.
    adSimulator_ = &InstallAdSimulator(*engine_, desktopBackend.get(), dataDir_, adSeed,
                                       headless_ || RecordsThisRun() || replayRecording_,
                                       DesktopPluginSettings{}.density);
    engine_->AddSystem(std::make_unique<rt::TweenEngine>());
    engine_->AddSystem(std::make_unique<rt::PhysicsWorld>(engine_->scene()));
    engine_->AddSystem(std::make_unique<rt::AudioSystem>(headless_ ? rt::AudioBackend::Silent
                                                                   : rt::AudioBackend::Auto));
    engine_->AddSystem(std::make_unique<rt::PointerRouter>());
    AddFocusListener([](bool gained) {
        if (gained) NotifyDesktopForeground();
    });
    // A replay shows the screen its recording had.
    int width = 540, height = 960;
    if (replayRecording_) {
        const Json& screen = replayRecording_->header["device"]["screen"];
        if (screen.is_array() && screen.size() == 2 && screen[0].is_number_integer() &&
            screen[1].is_number_integer()) {
            width = std::clamp(screen[0].get<int>(), 1, 8192);
            height = std::clamp(screen[1].get<int>(), 1, 8192);
        }
    }
    if (!headless_) {
        rt::WindowDisplay::Options shape;
        shape.width = width;
        shape.height = height;
        auto window = std::make_unique<rt::WindowDisplay>(shape);
        if (std::string why = WindowProblem(*window); !why.empty()) {
            noDisplay_ = true;
            const char* display = std::getenv("DISPLAY");
            error = "cannot open a window on display " + std::string(display ? display : "") +
                    " (" + why + "); --headless plays without one";
            return false;
        }
        display_ = &engine_->AddSystem(std::move(window));
        // A replay's focus changes are the recorded ones.
        if (!replayRecording_) {
            display_->AddFocusGainedListener([this] { OnFocus(true); });
            display_->AddFocusLostListener([this] { OnFocus(false); });
        }
        return true;
    }
    // Headless frames are drawn only when a picture is asked for, which keeps runs fast.
    display_ = &engine_->AddSystem(std::make_unique<rt::SoftwareDisplay>(width, height));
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
    if (replayRecording_) {
        const long recorded = static_cast<long>(replayRecording_->frames.size());
        return options_.frames ? std::min(*options_.frames, recorded) : recorded;
    }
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
    if (options_.frames || !pending || engine_->QuitRequested() || replayRecording_) return;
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
    if (headless_ || replayRecording_) {
        // A replay in a window shows its frames at the pace they were recorded.
        const bool paced = !headless_;
        long limit = FrameLimit();
        for (long i = 0;
             (limit < 0 || i < limit) && !engine_->QuitRequested() && !stopSignal_.load(); ++i) {
            engine_->Frame();
            if (bugReportFrame_ == rt::Time::state().frame) WriteBugReport(BugReportFolder());
            if (paced)
                std::this_thread::sleep_until(
                    started_ + std::chrono::duration_cast<rt::WallClock::Instant::duration>(
                                   std::chrono::duration<double>(engine_->clock().Now())));
        }
    } else {
        // About 60 frames a second; the display may also wait for vsync.
        using namespace std::chrono;
        auto next = rt::WallClock::Now();
        for (long i = 0; (!options_.frames || i < *options_.frames) && !engine_->QuitRequested() &&
                         !stopSignal_.load();
             ++i) {
            engine_->Frame();
            if (bugReportFrame_ == rt::Time::state().frame) WriteBugReport(BugReportFolder());
            next += microseconds(16667);
            auto now = rt::WallClock::Now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else
                next = now;
        }
    }
    FinishRecording();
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
    if (replayRecording_) return ReplayOutcome();
    return failures_ > 0 ? 1 : 0;
}

void GameHost::AddFocusListener(std::function<void(bool)> listener) {
    focusListeners_.push_back(std::move(listener));
}

void GameHost::OnFocus(bool gained) {
    if (recorder_) recorder_->Focus(gained);
    for (auto& listener : focusListeners_) listener(gained);
}

void GameHost::AddReportField(std::function<void(Json&)> field) {
    reportFields_.push_back(std::move(field));
}

Json GameHost::Report() const {
    Json r;
    r["frames"] = rt::Time::frameNumber();
    r["sim_seconds"] = std::round(rt::Time::state().realtime * 1000.0) / 1000.0;
    r["wall_seconds"] = std::round(rt::WallClock::SecondsSince(started_) * 1000.0) / 1000.0;
    r["errors"] = rt::Log::ErrorCount();
    for (auto& f : reportFields_) f(r);
    return r;
}

}  // namespace brimo
