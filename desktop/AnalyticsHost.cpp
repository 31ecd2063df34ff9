/*
 * Wires the analytics layer into a desktop run and adds script verbs that exercise it.
 * StartAnalytics creates one journal shared by the vendor clients and the plug-ins, applies the
 * addresses given in the host's options, and hooks the window's focus and the run report. The
 * focus verb goes through the same FocusChanged as the real window, so the tracking manager gets
 * both alike.
 */
#include "desktop/AnalyticsHost.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "desktop/AnalyticsJournal.h"
#include "desktop/GameHost.h"
#include "desktop/PlayScript.h"
#include "desktop/plugins/AnalyticsPlugins.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "platform/ErrorReport.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "runtime/render/Display.h"
#include "runtime/time/Time.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/EventReport.h"
#include "tracking/VexaDataTracker.h"

namespace brimo {

namespace {

using Json = nlohmann::ordered_json;
using VexaGames::Tracking::DataTrackingManager;

// The warning in wait_network spells out this limit as 10 s, so change the two together.
constexpr std::chrono::seconds kNetworkWait{10};

// Does nothing while no tracking manager exists, so focus may change before one is created.
void FocusChanged(bool hasFocus) {
    if (auto* manager = DataTrackingManager::Instance()) manager->OnFocusChanged(hasFocus);
}

}  // namespace

void RegisterAnalyticsVerbs(PlayScript& script) {
    script.RegisterVerb(
        "focus", [](const Json& v) { return v.is_boolean() ? "" : "needs true or false"; },
        [](const Json& v) {
            const bool hasFocus = v.get<bool>();
            FocusChanged(hasFocus);
            // Only the return to the front is passed on here, after the tracking manager has heard
            // of it.
            if (hasFocus) NotifyDesktopForeground();
            return true;
        });
    script.RegisterVerb(
        "wait_network", [](const Json& v) { return v == true ? "" : "needs true"; },
        [](const Json&) {
            // Headless frames outrun the network; hold the run in real time until every
            // exchange in flight has finished, so the next frame delivers them.
            const auto until = rt::WallClock::Now() + kNetworkWait;
            while (rt::Http::Instance().Active() > 0 && rt::WallClock::Now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The loop ends either with nothing active or at the deadline, so the count is read
            // again to tell the two apart. Running out of time only logs a warning.
            if (rt::Http::Instance().Active() > 0)
                rt::Log::Warning("wait_network: exchanges still running after 10 s");
            return true;
        });
}

void StartAnalytics(GameHost& host) {
    auto journal = std::make_shared<AnalyticsJournal>(host.dataDir());
    InstallDesktopAnalyticsClients(journal);
    // The plug-ins need the desktop's own Java backend; with another one, or none, the cast gives
    // null and they are left out.
    if (auto backend = std::dynamic_pointer_cast<rt::java::DesktopJavaBackend>(
            rt::java::JavaBridge::Backend()))
        RegisterAnalyticsPlugins(*backend, journal);

    auto& events = VexaGames::Net::EventReport::GetInstance();
    // An empty address in the options leaves the setting as it is.
    if (!host.options().eventUrl.empty()) events.Init(host.options().eventUrl);
    if (!host.options().errorUrl.empty())
        VexaGames::Net::ErrorReport::SetEndpoint(host.options().errorUrl);

    // Every run decides afresh whether it reports to the maker's server.
    VexaDataTracker::ResetStatics();

    host.AddFocusListener([](bool hasFocus) { FocusChanged(hasFocus); });
    // The counters are read when the field is filled in, not here, so they include posts made
    // since the start.
    host.AddReportField([&events](Json& r) {
        r["event_posts"] = events.Sent();
        r["event_posts_failed"] = events.Failed();
        r["event_posts_pending"] = events.Pending();
    });
}

}  // namespace brimo
