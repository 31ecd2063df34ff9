// Recording a run, replaying one, and the bug-report bundle.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>

#include "desktop/AdSimulator.h"
#include "desktop/GameHost.h"
#include "desktop/SessionBot.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "desktop/recording/BugReport.h"
#include "desktop/recording/RecordingClocks.h"
#include "desktop/recording/SessionRecorder.h"
#include "desktop/recording/SessionReplay.h"
#include "runtime/app/Screen.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/render/Display.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/SdlRenderer.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/storage/Prefs.h"
#include "runtime/time/Time.h"

#ifndef BRIMO_VERSION
// Used when the build defines no BRIMO_VERSION; the value goes into the recording header and the
// bug report.
#define BRIMO_VERSION "unknown"
#endif

namespace brimo {

using Json = nlohmann::ordered_json;
namespace rec = recording;

namespace {

// The zone the machine's local time is in: TZ when set, else the zone /etc/localtime names.
std::string TimeZoneName() {
    // An empty TZ counts as unset and falls through to the link.
    if (const char* tz = std::getenv("TZ"); tz && *tz) return tz;
    char target[512];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    // Zero or an error, as when the file is no link, gives "".
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
    if (n <= 0) return "";
    const std::string path(target, static_cast<std::size_t>(n));
    const auto at = path.find("zoneinfo/");
    // "zoneinfo/" is 9 characters long, so /usr/share/zoneinfo/Europe/Paris gives Europe/Paris.
    return at == std::string::npos ? "" : path.substr(at + 9);
}

// The offset in force at that instant, so summer time counts. tm_gmtoff is in seconds east of UTC:
// 7200 gives 120, and zones west of UTC give negative minutes.
long UtcOffsetMinutes(std::int64_t unixMillis) {
    const std::time_t t = static_cast<std::time_t>(unixMillis / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff / 60;
}

// Each setting becomes a triple of key, kind and value, such as ["coins", "i", 5].
// ApplyReplayStart reads this shape back, so both must change together.
Json SettingsEntries() {
    Json out = Json::array();
    for (const auto& [key, value] : rt::Prefs::Instance().Entries()) {
        if (const auto* i = std::get_if<std::int64_t>(&value))
            out.push_back(Json::array({key, "i", *i}));
        else if (const auto* f = std::get_if<float>(&value))
            out.push_back(Json::array({key, "f", *f}));
        else
            out.push_back(Json::array({key, "s", std::get<std::string>(value)}));
    }
    return out;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A missing or null key counts as success and leaves `into` as it was, so callers keep their
// present value. Only a value that does not convert to T gives false.
template <class T>
bool Take(const Json& from, const char* key, T& into) {
    auto it = from.find(key);
    if (it == from.end() || it->is_null()) return true;
    try {
        into = it->get<T>();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

Json GameHost::SettingsAtStart() {
    return SettingsEntries();
}

std::filesystem::path GameHost::BugReportFolder() const {
    return options_.bugReport.empty() ? dataDir_ / "bug-reports" : options_.bugReport;
}

// A replay never records itself. Otherwise a window run always records, while a headless one does
// so only when a recording file or a bug-report folder was asked for.
bool GameHost::RecordsThisRun() const {
    return options_.replay.empty() &&
           (!options_.record.empty() || !options_.bugReport.empty() || !headless_);
}

// Reads the recording, checks its header and copies the recorded options over those of the command
// line. replayRecording_ is set last, so it stays null on failure, though options_ may already be
// partly overwritten by then.
bool GameHost::LoadReplay(std::string& error) {
    auto recording = std::make_shared<rec::Recording>();
    if (!rec::ReadFile(options_.replay, *recording, error)) return false;
    const Json& h = recording->header;
    const std::string name = options_.replay.string();
    auto bad = [&](const std::string& what) {
        error = name + ": the recording's header " + what;
        return false;
    };
    // The header is checked before its parts are used: the h[...] lookups further down on a const
    // object need their keys to exist.
    if (h.value("format", std::string()) != "brimo-recording") return bad("is not a recording's");
    for (const char* part : {"clock", "options", "device", "ad_simulator"})
        if (!h.contains(part) || !h[part].is_object()) return bad(std::string("has no ") + part);
    if (!h.contains("settings") || !h["settings"].is_array()) return bad("has no settings");
    // A negative or fractional seed is refused here, since the seed is read as an unsigned 64-bit
    // number.
    if (!h.contains("seed") || !h["seed"].is_number_unsigned()) return bad("has no seed");
    if (recording->frames.empty()) {
        error = name + ": the recording holds no frames";
        return false;
    }
    const Json& clock = h["clock"];
    const Json& o = h["options"];
    Options& to = options_;
    to.seed = h["seed"].get<std::uint64_t>();
    // The chain stops at the first value of the wrong kind. Keys the header lacks keep what the
    // command line or the defaults gave.
    bool ok = Take(clock, "frame_time", to.frameTime) && Take(clock, "start_ms", to.clockStartMs) &&
              Take(o, "lang", to.lang) && Take(o, "scene", to.scene) &&
              Take(o, "config_url", to.configUrl) && Take(o, "server_url", to.serverUrl) &&
              Take(o, "event_url", to.eventUrl) && Take(o, "error_url", to.errorUrl);
    if (!ok || to.frameTime < kMinFrameTime || to.frameTime > kMaxFrameTime)
        return bad("holds options of the wrong kind");
    // Notifications of a replay never reach the desktop.
    to.notifications = "journal";
    // RecordingHeader writes null for a run without a bot; that skips this block and leaves the
    // bot options alone.
    if (o.contains("bot") && o["bot"].is_object()) {
        const Json& bot = o["bot"];
        std::uint64_t seed = 0;
        ok = Take(bot, "seed", seed) && Take(bot, "minutes", to.botMinutes) &&
             Take(bot, "label", to.botLabel);
        // -1 means that no session was chosen, matching the value_or(-1) in RecordingHeader, so a
        // recorded 0 sets botSession but -1 does not.
        long session = -1;
        ok = ok && Take(bot, "session", session);
        if (!ok) return bad("holds a bot of the wrong kind");
        // Set only once all the bot's fields have been read, so a malformed bot never switches the
        // option on.
        to.bot = seed;
        if (session >= 0) to.botSession = session;
        // Its pictures are drawn again (into the replay's data directory, see Prepare).
        if (bot.value("shots", false)) to.botShots = "replay-shots";
    }
    // A missing end record is only a warning: a run that broke off can still be replayed up to its
    // last recorded frame.
    if (recording->end.is_null())
        std::fprintf(stderr,
                     "brimo: %s ends at frame %zu without its end record (the run that made it "
                     "did not end normally); replaying what it holds\n",
                     name.c_str(), recording->frames.size());
    replayRecording_ = std::move(recording);
    return true;
}

// Restores what the recorded run started from: the settings, the ad simulator's file and the time
// zone. It needs LoadReplay to have succeeded and dataDir_ to be set. Settings ahead of an
// unreadable one stay applied when this returns false.
bool GameHost::ApplyReplayStart(std::string& error) {
    const Json& h = replayRecording_->header;
    rt::Prefs& prefs = rt::Prefs::Instance();
    for (const Json& e : h["settings"]) {
        if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string()) {
            error = options_.replay.string() + ": a setting of the recording is unreadable";
            return false;
        }
        const std::string key = e[0].get<std::string>(), kind = e[1].get<std::string>();
        // The kind and the JSON type must agree: "i" with 2.5 is refused, while "f" also takes a
        // whole number.
        if (kind == "i" && e[2].is_number_integer())
            prefs.SetLong(key, e[2].get<std::int64_t>());
        else if (kind == "f" && e[2].is_number())
            prefs.SetFloat(key, e[2].get<float>());
        else if (kind == "s" && e[2].is_string())
            prefs.SetString(key, e[2].get<std::string>());
        else {
            error = options_.replay.string() + ": the setting " + key + " is unreadable";
            return false;
        }
    }
    // The temporary stream closes at the end of this statement, so the file is written out before
    // anything later reads it.
    std::ofstream(dataDir_ / AdSimulatorSettings::kFileName, std::ios::trunc)
        << h["ad_simulator"].dump();
    const Json& device = h["device"];
    const std::string zone = device.value("time_zone", std::string());
    // localtime_r need not look at TZ again by itself, so tzset must follow setenv before the
    // offset is compared below.
    if (!zone.empty()) {
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    }
    // Compares both offsets at the recording's start time. With 120 recorded and 60 here, the
    // replay goes on with a warning, as the zone may be unknown on this machine or missing from
    // the header.
    const long offset = device.value("utc_offset_minutes", 0L);
    if (UtcOffsetMinutes(options_.clockStartMs) != offset)
        rt::Log::Warning("replay: this machine's local time is " +
                         std::to_string(UtcOffsetMinutes(options_.clockStartMs)) +
                         " minutes from UTC where the recording's was " + std::to_string(offset) +
                         "; the game's local dates may differ");
    return true;
}

// The counterpart of LoadReplay and ApplyReplayStart: a key renamed here must be renamed there
// too. adSimulator_ must already be set, since its settings are read without a null check.
Json GameHost::RecordingHeader() const {
    Json h = Json::object();
    h["format"] = "brimo-recording";
    h["version"] = rec::kFormatVersion;
    h["program"] = {{"name", "brimo"}, {"version", BRIMO_VERSION}};
    h["window"] = !headless_;
    h["drawn_every_frame"] = !headless_ || options_.drawEveryFrame;
    // A run on the real clock takes its start from recordedClock_; a null pointer means the
    // simulated clock, whose start is an option. The UTC offset below is worked out for the same
    // instant.
    const std::int64_t start = recordedClock_ ? recordedClock_->calendarStartMs() : options_.clockStartMs;
    h["clock"] = {{"kind", recordedClock_ ? "real" : "simulated"},
                  {"frame_time", options_.frameTime},
                  {"start_ms", start}};
    h["seed"] = runSeed_;
    Json o = Json::object();
    o["lang"] = options_.lang;
    o["scene"] = options_.scene;
    o["config_url"] = options_.configUrl;
    o["server_url"] = options_.serverUrl;
    o["event_url"] = options_.eventUrl;
    o["error_url"] = options_.errorUrl;
    // Holds the script's text, not its path, so the recording does not depend on the script file;
    // null when there was none.
    o["script"] = options_.script.empty() ? Json() : Json(ReadText(options_.script));
    if (options_.bot)
        o["bot"] = {{"seed", *options_.bot},
                    {"minutes", options_.botMinutes},
                    {"label", options_.botLabel},
                    {"session", options_.botSession.value_or(-1)},
                    {"shots", !options_.botShots.empty()}};
    else
        o["bot"] = nullptr;
    h["options"] = o;
    const DesktopDevice device = DesktopDevice::OfThisMachine();
    h["device"] = {{"locale", device.locale},
                   {"sysname", device.sysname},
                   {"release", device.release},
                   {"machine", device.machine},
                   {"time_zone", TimeZoneName()},
                   {"utc_offset_minutes", UtcOffsetMinutes(start)},
                   {"screen", {rt::Screen::width(), rt::Screen::height()}},
                   {"density", DesktopPluginSettings{}.density}};
    const AdSimulatorSettings& ads = adSimulator_->settings();
    h["ad_simulator"] = {{"load_delay_seconds", ads.loadDelaySeconds},
                         {"fill_rate", ads.fillRate},
                         {"ad_seconds", ads.adSeconds},
                         {"splash_seconds", ads.splashSeconds}};
    // The settings as saved in settingsAtStart_, not the current ones, because a replay has to
    // begin from the state before play changed them.
    h["settings"] = settingsAtStart_;
    return h;
}

// Wall time differs from run to run even when the game state is the same, so it must not enter the
// state that a replay is compared by.
Json GameHost::StateSummary() const {
    Json r = Report();
    r.erase("wall_seconds");
    return r;
}

// Hooks either the replay or the recorder into both HTTP clients and the ad simulator's fill
// decision, never both. The engine with its HTTP system and adSimulator_ must exist by now.
bool GameHost::StartRecordingOrReplay(std::string& error) {
    auto summary = [this] { return StateSummary(); };
    rt::Http& run = engine_->http()->client();
    rt::Http& shared = rt::Http::Shared();
    if (replayRecording_) {
        // The engine takes ownership of the system; replay_ is a plain pointer that must not be
        // deleted here. The callbacks capture this host, so it has to outlive their use.
        replay_ = &engine_->AddSystem(std::make_unique<rec::SessionReplay>(
            replayRecording_, summary, [this](bool gained) { OnFocus(gained); }));
        replay_->Serve(run, shared);
        adSimulator_->SetFillDecision(
            [replay = replay_](AdSimulator::Format f, const std::string& unit, bool drawn) {
                return replay->Fill(static_cast<int>(f), unit, drawn);
            });
        return true;
    }
    // Having nothing to record is a success, with recorder_ left null.
    if (!RecordsThisRun()) return true;
    const std::filesystem::path file =
        options_.record.empty() ? dataDir_ / "session.brimorec" : options_.record;
    recorder_ = &engine_->AddSystem(std::make_unique<rec::SessionRecorder>(summary));
    recorder_->TakeStepsFrom(recordedClock_);
    recorder_->Watch(run, shared);
    adSimulator_->SetFillDecision(
        [recorder = recorder_](AdSimulator::Format f, const std::string& unit, bool drawn) {
            return recorder->Fill(static_cast<int>(f), unit, drawn);
        });
    // A file named by the user must open or the start fails. When the default file fails, the run
    // goes on and recorder_ stays set, so code using it cannot take the file's existence for
    // granted.
    if (!recorder_->Open(file, RecordingHeader(), error)) {
        if (!options_.record.empty()) return false;
        // The window's own recording: without it only the bug-report key lacks its recording.
        rt::Log::Warning(error);
        // The caller gets true, so no stale message may remain in `error`.
        error.clear();
    }
    // F12 only notes the frame number here; the callback itself writes no bundle.
    recorder_->SetFrameDone([this] {
        if (rt::Input::state().keysDown[static_cast<std::size_t>(rt::KeyCode::F12)])
            bugReportFrame_ = rt::Time::state().frame;
    });
    return true;
}

void GameHost::FinishRecording() {
    // A replay has no recorder, so for it the work ends with this check and the return below.
    if (replay_) replay_->CheckEnd(rt::Time::state().frame, rt::Time::state().realtime);
    if (!recorder_) return;
    // The end record first: the bundle's picture is drawn after it.
    recorder_->Finish(bot_ ? Json(bot_->SessionLine()) : Report());
    if (!options_.bugReport.empty()) WriteBugReport(options_.bugReport);
}

// Needs replay_ to be set. Returns 3 when the check finds a difference, even if actions failed as
// well; otherwise 1 for failures and 0 for none.
int GameHost::ReplayOutcome() {
    for (const std::string& note : replay_->notes())
        std::fprintf(stderr, "replay: %s\n", note.c_str());
    // Without the check option, differences do not affect the exit code.
    if (!options_.replayCheck) return failures_ > 0 ? 1 : 0;
    if (const auto& d = replay_->firstDifference()) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", d->seconds);
        const std::string line = "replay check: the state first differs at frame " +
                                 std::to_string(d->frame) + " (" + seconds + " s): " + d->what;
        rt::Log::Warning(line);
        std::fprintf(stderr, "%s\n", line.c_str());
        return 3;
    }
    const std::string line = "replay check: " + std::to_string(replay_->compared()) +
                             " digests of " + std::to_string(replay_->frames()) +
                             " frames agree with the recording";
    rt::Log::Info(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    return failures_ > 0 ? 1 : 0;
}

bool GameHost::SaveOffScreenPicture(const std::filesystem::path& file) {
    // The display already draws in software, so the ordinary screenshot gives the same picture.
    if (dynamic_cast<rt::SoftwareDisplay*>(display_)) return SaveScreenshot(file);
    // A window draws through another back end: draw this frame once more off screen.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, std::max(rt::Screen::width(), 1), std::max(rt::Screen::height(), 1), 32,
        SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        // SDL_FreeSurface accepts null, so this also covers the case where the surface itself
        // could not be made.
        SDL_FreeSurface(surface);
        rt::Log::Error(std::string("cannot draw off screen: ") + SDL_GetError());
        return false;
    }
    bool ok = false;
    {
        // The inner block ends this renderer's life before the surface it draws on is freed.
        rt::SdlRenderer renderer(sdl, false, surface);
        rt::DrawList::Main().DrawFrame(renderer);
        // SDL may queue drawing commands; they must reach the surface before its pixels are saved.
        SDL_RenderFlush(sdl);
        ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    }
    SDL_FreeSurface(surface);
    if (!ok) rt::Log::Error("cannot write the picture " + file.string());
    return ok;
}

// Gathers the recording, log position, picture callback, settings and report, then has them
// written as one bundle. Works during a run, from the recording flushed so far, and after it, from
// the finished file.
std::filesystem::path GameHost::WriteBugReport(const std::filesystem::path& dir) {
    const std::int64_t frame = rt::Time::state().frame;
    char name[40];
    std::snprintf(name, sizeof name, "bug-frame-%06lld", static_cast<long long>(frame));
    std::filesystem::path folder = dir / name;
    // An existing folder is never reused: a second report at frame 420 goes to bug-frame-000420-2,
    // a third to -3.
    for (int n = 2; std::filesystem::exists(folder); ++n)
        folder = dir / (std::string(name) + "-" + std::to_string(n));

    rec::BugReportParts parts;
    const Json report = bot_ ? Json(bot_->SessionLine()) : Report();
    if (recorder_ && std::filesystem::exists(recorder_->file())) {
        // Everything recorded so far goes to the file first (a finished one has it all).
        if (recorder_->open()) recorder_->Flush();
        std::string error;
        // The recording is read back from its file, which is why the flush has to come first. An
        // unreadable one gives up the whole bundle.
        if (!rec::ReadFile(recorder_->file(), parts.recording, error)) {
            rt::Log::Error("bug report: " + error);
            return {};
        }
        // A run still in progress has no end record in its file, so the bundle gets one made for
        // this moment.
        parts.end = recorder_->EndRecord("bug report", report);
    } else {
        rt::Log::Warning("bug report: this run keeps no recording; the bundle has none");
    }
    parts.log = dataDir_ / "brimo.log";
    // Skips the lines that earlier runs left in the log.
    parts.logFrom = logStart_;
    parts.picture = [this](const std::filesystem::path& file) { return SaveOffScreenPicture(file); };
    // The settings as they are now; those from the start of the run are in the recording's header.
    parts.settings = SettingsEntries();
    parts.report = report;
    parts.about = {{"program", "brimo"},
                   {"version", BRIMO_VERSION},
                   {"recording_format", rec::kFormatVersion},
                   {"frame", frame},
                   {"seconds", rt::Time::state().realtime},
                   {"calendar_ms", rt::Calendar::NowMillis()},
                   {"replay", "brimo --replay recording.brimorec --replay-check --screenshot "
                              "replayed.png"}};
    std::string error;
    // `parts` is moved from here and must not be used afterwards.
    if (!rec::WriteBugReportBundle(folder, std::move(parts), error)) {
        rt::Log::Error("bug report: " + error);
        return {};
    }
    rt::Log::Info("bug report written to " + folder.string());
    std::fprintf(stderr, "bug report: %s\n", folder.c_str());
    return folder;
}

}  // namespace brimo
