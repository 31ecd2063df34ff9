/*
 * Simulates an ad network for desktop runs: settings come from a JSON file, loads finish on the
 * frame clock, and shown ads become overlays. Load records a pending load with its fill already
 * decided; Tick passes the due ones to the worker thread, which updates the unit's flags and then
 * calls the listener; Show uses up the ready flag. unitsMutex_ guards those flags and queueMutex_
 * the event queue. Neither is held while a listener runs, because a listener may call back into
 * the simulator.
 */
#include "desktop/AdSimulator.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "desktop/AdSimulatorMax.h"
#include "desktop/AdSimulatorOverlay.h"
#include "desktop/plugins/AdBridgePlugin.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/log/Log.h"
#include "runtime/time/Time.h"
#include "sdk/MaxSdk.h"

namespace brimo {

namespace {

// The placeholder is found again by this name, so showing and hiding the banner must use the same
// one.
constexpr const char* kBannerName = "AdBanner";

const char* Name(AdSimulator::Format f) {
    return f == AdSimulator::Format::Rewarded ? "rewarded" : "interstitial";
}

}  // namespace

// ---- settings ----

AdSimulatorSettings AdSimulatorSettings::Load(const std::filesystem::path& file,
                                              std::vector<std::string>* warnings) {
    AdSimulatorSettings s;
    auto warn = [&](std::string text) {
        if (warnings) warnings->push_back(file.string() + ": " + std::move(text));
    };
    // A missing file is the normal case and gives no warning.
    std::ifstream in(file);
    if (!in) return s;
    // With exceptions turned off, a syntax error yields a discarded value, which the object check
    // below also rejects.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        warn("not a JSON object; the defaults stay");
        return s;
    }
    struct Field {
        const char* key;
        double* value;
        double low, high;
    };
    // Each field is checked on its own, so one bad value leaves the others in force: a fill_rate
    // of 1.5 warns and stays 0.9, while a valid ad_seconds beside it still applies.
    for (const Field& f :
         {Field{"load_delay_seconds", &s.loadDelaySeconds, 0, 600},
          Field{"fill_rate", &s.fillRate, 0, 1}, Field{"ad_seconds", &s.adSeconds, 0, 600},
          Field{"splash_seconds", &s.splashSeconds, 0, 60}}) {
        auto it = j.find(f.key);
        if (it == j.end()) continue;
        if (!it->is_number() || it->get<double>() < f.low || it->get<double>() > f.high) {
            warn(std::string("\"") + f.key + "\" must be a number from " + std::to_string(f.low) +
                 " to " + std::to_string(f.high) + "; the default stays");
            continue;
        }
        *f.value = it->get<double>();
    }
    // Unknown keys only warn, which makes a misspelt setting visible instead of silently leaving
    // its default.
    for (const auto& [key, value] : j.items())
        if (key != "load_delay_seconds" && key != "fill_rate" && key != "ad_seconds" &&
            key != "splash_seconds")
            warn("unknown key \"" + key + "\"");
    return s;
}

// ---- the network ----

AdSimulator::AdSimulator(AdSimulatorSettings settings, std::uint64_t seed, bool waitForDelivery,
                         float density)
    : settings_(settings),
      waitForDelivery_(waitForDelivery),
      density_(density > 0 ? density : 1.0f),
      fill_(seed),
      worker_([this] { WorkerLoop(); }) {}

AdSimulator::~AdSimulator() {
    Shutdown();
}

// Only the first call stops and joins the thread; later ones, such as the destructor's after the
// engine system's, return at once.
void AdSimulator::Shutdown() {
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // The join lasts until the events already queued have run, since WorkerLoop leaves only on an
    // empty queue.
    if (worker_.joinable()) worker_.join();
}

void AdSimulator::WorkerLoop() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        auto event = std::move(queue_.front());
        queue_.pop_front();
        // The queue is unlocked during the event so that other threads can add to it, and a slow
        // listener does not block them.
        lock.unlock();
        try {
            event();
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("ad simulator: a listener failed: ") + e.what());
        }
        lock.lock();
        // Counted even when the listener threw; otherwise a Deliver waiting for this event would
        // not wake until shutdown.
        ++delivered_;
        queueChanged_.notify_all();
    }
}

// Events run one at a time in queue order. A call from the worker itself runs the event inside the
// current one: queued with waiting on, it would wait for a thread that is busy waiting.
void AdSimulator::Deliver(std::function<void()> event) {
    if (std::this_thread::get_id() == worker_.get_id()) {
        event();  // an event's listener asking for more: already on the thread
        return;
    }
    std::unique_lock lock(queueMutex_);
    if (stopping_) return;
    queue_.push_back(std::move(event));
    // The event's place in line, counted from 1. With two events queued before it, mine is 3, and
    // the wait ends once delivered_ reaches 3; first-in, first-out order makes this count enough.
    const std::uint64_t mine = ++queued_;
    queueChanged_.notify_all();
    if (waitForDelivery_) queueChanged_.wait(lock, [&] { return delivered_ >= mine || stopping_; });
}

bool AdSimulator::DrawFill() {
    // 53 random bits as a fraction: the same on every standard library.
    const double u = static_cast<double>(fill_() >> 11) * 0x1.0p-53;
    // The fraction lies in [0, 1), so a rate of 1 fills every drawn load and a rate of 0 fills
    // none.
    return u < settings_.fillRate;
}

void AdSimulator::Load(Format format, const std::string& unit, LoadEvents events) {
    {
        std::lock_guard lock(unitsMutex_);
        Unit& u = units_[{format, unit}];
        // A second request during a load is dropped along with its events; only the first caller
        // hears the outcome.
        if (u.loading) return;
        if (!u.ready) {
            u.loading = true;
            // Drawn even when decide_ will override it, so the random sequence advances by one per
            // started load either way.
            bool filled = DrawFill();
            // Runs with unitsMutex_ held, so the decision function must not call Load, IsReady or
            // Show.
            if (decide_) filled = decide_(format, unit, filled);
            rt::Log::Info(std::string("ad simulator: loading ") + Name(format) + " " + unit +
                          (filled ? "" : " (will not fill)"));
            // The due time counts from the last Tick: with now_ at 12.0 and a delay of 1.0, the
            // first Tick at 13.0 or later finishes the load.
            pending_.push_back(
                {now_ + settings_.loadDelaySeconds, format, unit, filled, std::move(events)});
            return;
        }
    }
    // Sent after the lock is released: with waitForDelivery this thread blocks here, and a
    // listener calling IsReady needs the same mutex.
    Deliver([loaded = std::move(events.loaded)] {
        if (loaded) loaded();
    });
}

bool AdSimulator::IsReady(Format format, const std::string& unit) const {
    std::lock_guard lock(unitsMutex_);
    auto it = units_.find({format, unit});
    return it != units_.end() && it->second.ready;
}

void AdSimulator::Tick(double now) {
    now_ = now;
    std::vector<PendingLoad> due;
    // Loads not yet due move to the front and due ones to the back, both in request order. The due
    // ones leave pending_ before any event goes out.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [now](const PendingLoad& p) { return p.due > now; });
    std::move(split, pending_.end(), std::back_inserter(due));
    pending_.erase(split, pending_.end());
    for (PendingLoad& p : due) {
        std::weak_ptr<AdSimulator> weak = weak_from_this();
        Deliver([weak, p = std::move(p)] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard lock(self->unitsMutex_);
                Unit& u = self->units_[{p.format, p.unit}];
                // The flags change before the listener is called, so it already sees the new state
                // and can start another load after a failure.
                u.loading = false;
                u.ready = p.filled;
            }
            if (p.filled) {
                if (p.events.loaded) p.events.loaded();
            } else if (p.events.failed) {
                p.events.failed(kNoFillCode);
            }
        });
    }
}

void AdSimulator::Show(Format format, const std::string& unit, ShowEvents events) {
    bool ready = false;
    {
        std::lock_guard lock(unitsMutex_);
        auto it = units_.find({format, unit});
        // An open overlay counts as not ready here, which keeps this unit's ad for a later Show
        // instead of using it up.
        ready = it != units_.end() && it->second.ready && !AdOverlay::IsOpen();
        if (ready) it->second.ready = false;
    }
    // The overlay's callbacks and the events below share this one set, which lives as long as any
    // of them. The simulator itself is held weakly, so an open overlay does not keep it alive.
    auto shared = std::make_shared<ShowEvents>(std::move(events));
    std::weak_ptr<AdSimulator> weak = weak_from_this();
    // Each overlay event is delivered from the simulator's thread.
    auto later = [weak, shared](std::function<void()> ShowEvents::*member) {
        return [weak, shared, member] {
            if (auto self = weak.lock())
                self->Deliver([shared, member] {
                    if (*shared.*member) (*shared.*member)();
                });
        };
    };
    AdOverlay::Request request;
    request.rewarded = format == Format::Rewarded;
    request.unit = unit;
    request.seconds = static_cast<float>(settings_.adSeconds);
    request.onCompleted = later(&ShowEvents::completed);
    request.onClicked = later(&ShowEvents::clicked);
    request.onClosed = later(&ShowEvents::hidden);
    // Open is not reached when no ad is ready, so a refused request leaves the screen untouched.
    if (!ready || !AdOverlay::Open(std::move(request))) {
        rt::Log::Info(std::string("ad simulator: no ") + Name(format) + " ad ready for " + unit);
        Deliver([shared] {
            if (shared->displayFailed) shared->displayFailed(kNotReadyCode);
        });
        return;
    }
    rt::Log::Info(std::string("ad simulator: showing ") + Name(format) + " " + unit + " for " +
                  std::to_string(settings_.adSeconds) + " s");
    Deliver([shared] {
        if (shared->displayed) shared->displayed();
    });
}

void AdSimulator::ShowSplash(std::function<void()> shown, std::function<void()> closed) {
    std::weak_ptr<AdSimulator> weak = weak_from_this();
    rt::Log::Info("ad simulator: splash for " + std::to_string(settings_.splashSeconds) + " s");
    AdSplash::Open(static_cast<float>(settings_.splashSeconds), [weak, closed] {
        if (auto self = weak.lock()) self->Deliver(closed);
    });
    if (shown) Deliver(std::move(shown));
}

// On a 1080 × 1920 screen at density 2 the box is 640 × 100 pixels, placed at x = 220, y = 1820.
void AdSimulator::ShowBanner() {
    constexpr float kWidthDp = 320, kHeightDp = 50;
    const float w = Px(kWidthDp), h = Px(kHeightDp);
    const float W = static_cast<float>(rt::Screen::width());
    const float H = static_cast<float>(rt::Screen::height());
    ShowPlaceholder(kBannerName, "Banner ad (simulated)", {(W - w) / 2, H - h, w, h});
}

void AdSimulator::HideBanner() {
    HidePlaceholder(kBannerName);
}

void AdSimulator::ShowPlaceholder(const std::string& name, const std::string& label,
                                  PixelRect place) {
    AdPlaceholder::Show(name, label, place.x, place.y, place.width, place.height);
}

void AdSimulator::HidePlaceholder(const std::string& name) {
    AdPlaceholder::Hide(name);
}

// ---- frame loop and installation ----

AdSimulatorSystem::AdSimulatorSystem(std::shared_ptr<AdSimulator> simulator)
    : simulator_(std::move(simulator)) {}

AdSimulatorSystem::~AdSimulatorSystem() {
    // The thread is joined first, so no event is still running on it when the client slot is
    // cleared.
    simulator_->Shutdown();
    // Only a simulated client is removed; one of another type put there since stays.
    if (std::dynamic_pointer_cast<SimulatedMaxSdk>(sdk::MaxSdk::Client()))
        sdk::MaxSdk::SetClient(nullptr);
}

void AdSimulatorSystem::OnBeginFrame() {
    simulator_->Tick(rt::Time::state().realtime);
}

AdSimulator& InstallAdSimulator(rt::Engine& engine, rt::java::DesktopJavaBackend* backend,
                                const std::filesystem::path& dataDir, std::uint64_t seed,
                                bool waitForDelivery, float density) {
    std::vector<std::string> warnings;
    AdSimulatorSettings settings =
        AdSimulatorSettings::Load(dataDir / AdSimulatorSettings::kFileName, &warnings);
    for (const std::string& w : warnings) rt::Log::Warning("ad simulator: " + w);
    auto simulator = std::make_shared<AdSimulator>(settings, seed, waitForDelivery, density);
    // The component types are registered before the client is in place, as showing an ad clones
    // templates that carry them.
    RegisterAdOverlays();
    sdk::MaxSdk::SetClient(std::make_shared<SimulatedMaxSdk>(simulator));
    if (backend) RegisterAdBridgePlugin(*backend, simulator);
    return engine.AddSystem(std::make_unique<AdSimulatorSystem>(simulator)).simulator();
}

}  // namespace brimo
