/*
 * Joins the base address with a fixed path, posts the JSON without waiting and counts the outcome
 * when the response callback runs. The base comes from the build configuration at first use, or
 * from Init later.
 */
#include "tracking/EventReport.h"

#include "config/AppConfig.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"

namespace VexaGames::Net {

EventReport::EventReport() {
    if (auto* app = BuildTools::Config::AppConfig::Instance()) severUrl = app->eventServerUrl;
}

EventReport& EventReport::GetInstance() {
    static EventReport* const instance = new EventReport();  // posts may finish during exit
    return *instance;
}

void EventReport::Init(const std::string& url) {
    severUrl = url;
}

std::string EventReport::Join(const char* path) const {
    // Avoids a doubled or missing slash: "base" and "base/" both give "base/report/event".
    if (severUrl.empty() || severUrl.back() == '/') return severUrl + path;
    return severUrl + "/" + path;
}

void EventReport::SendEvent(const std::string& json) {
    WebPost(Join("report/event"), json, timeOut);
}

void EventReport::Login(const std::string& json) {
    WebPost(Join("report/login"), json, timeOut);
}

void EventReport::WebPost(const std::string& url, std::string_view payload, int timeOut) {
    // Tests the base and not url, because Join turns an empty base into the non-empty
    // "report/event".
    if (severUrl.empty()) {
        rt::Log::Warning("event server: no address configured");
        return;
    }
    rt::HttpRequest request = rt::HttpRequest::Post(url, std::string(payload));
    request.Header("Content-Type", "application/json");
    // Milliseconds to seconds; dividing by 1000.0 keeps the fraction, so 2500 becomes 2.5.
    request.timeout = timeOut / 1000.0;
    // Counted before Send, so a quick answer cannot make Pending negative.
    ++sent_;
    rt::Http::Instance().Send(std::move(request), [this](const rt::HttpResponse& r) {
        ++(r.ok() ? answered_ : failed_);
    });
}

}  // namespace VexaGames::Net
