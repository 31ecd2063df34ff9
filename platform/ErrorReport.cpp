#include "platform/ErrorReport.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "config/AppConfig.h"
#include "config/GameConfigHelper.h"
#include "platform/DeviceUtils.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "platform/HttpReport.h"
#include "platform/LocalTime.h"
#include "platform/PlatformInfo.h"

namespace VexaGames::Net {

namespace {

struct ReportState {
    std::mutex mutex;
    std::optional<std::int64_t> lastPostTime;  // Unix ms of the app's calendar
    std::map<std::string, std::string> errDic;
    std::string userInfo;
    std::optional<std::string> endpoint;  // set by the run
    std::string configEndpoint;           // the build configuration's, read at Init
    int listener = 0;
    std::thread::id mainThread;
    // The configuration switch as last read on the main thread, for lines logged elsewhere:
    // the configuration itself is main-thread state.
    std::atomic<bool> enabledSnapshot{false};
};

ReportState& State() {
    static ReportState* const state = new ReportState();  // lines may be logged during exit
    return *state;
}

bool ReportingEnabled() {
    ReportState& s = State();
    if (std::this_thread::get_id() != s.mainThread) return s.enabledSnapshot;
    const auto& config = Config::GameConfigHelper::Instance();
    const bool on = config && config->shouldOpenErrorReport();
    // Refreshed with each error handled on the main thread; other threads read the last stored
    // value, which is false before the first.
    s.enabledSnapshot = on;
    return on;
}

std::string Identity() {
    const Utils::PlatformFacts facts = Utils::PlatformInfo::Get();
    std::string idfa;
    // The IDFA needs the Java bridge; without it the report still goes out with that entry empty.
    try {
        idfa = Utils::DeviceUtils::getDeviceIdfa();
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("error report: no IDFA: ") + e.what());
    }
    return "APPIdentifier:" + facts.identifier + "\nAppVersion:" + facts.version +
           "\nUDID:" + facts.deviceUniqueIdentifier + "\nIDFA:" + idfa +
           "\nIMEI:" + Utils::GamePlugin::GetIMEI();
}

}  // namespace

void ErrorReport::StaticStart() {
    ReportState& s = State();
    s.mainThread = std::this_thread::get_id();
    Init();
    // Zero means not registered, so a second StaticStart starts a fresh round through Init but
    // does not add a second listener, which would pass every line on twice.
    if (!s.listener)
        s.listener = rt::Log::AddListener(
            [](const std::string& condition, const std::string& trace, rt::LogType type) {
                CSLogErrorHandler(condition, trace, type);
            });
    rt::Log::Info("错误日志汇报系统初始化");
}

void ErrorReport::Stop() {
    ReportState& s = State();
    if (s.listener) rt::Log::RemoveListener(s.listener);
    s.listener = 0;
}

void ErrorReport::Init() {
    // Gathered before the lock is taken: the mutex is not recursive, and an error logged during
    // the lookups could come back through the listener into AddError.
    std::string identity = Identity();
    std::string configured;
    if (auto* app = BuildTools::Config::AppConfig::Instance()) configured = app->errorReportUrl;
    ReportState& s = State();
    std::lock_guard lock(s.mutex);
    s.userInfo = std::move(identity);
    s.configEndpoint = std::move(configured);
    s.errDic.clear();
    s.lastPostTime.reset();
}

void ErrorReport::CSLogErrorHandler(const std::string& condition, const std::string& stackTrace,
                                    rt::LogType type) {
    // This also ends the loop back into the log: the info and warning lines written by AddError
    // reach this handler again and stop here.
    if (type != rt::LogType::Error && type != rt::LogType::Exception) return;
    if (!ReportingEnabled()) return;
    AddError(condition, stackTrace);
}

void ErrorReport::AddError(const std::string& condition, const std::string& stackTrace) {
    ReportState& s = State();
    std::string text;
    {
        std::lock_guard lock(s.mutex);
        const std::int64_t now = Utils::GameUtils::CurrentTimeMillis();
        const double gapMillis = static_cast<double>(messageUpdateSendInterval) * 1000.0;
        bool seen = s.errDic.contains(condition);
        // Our log lines mostly carry no stack trace; an empty one matches nothing, or the first
        // error of a run would silence every later one.
        if (!seen && !stackTrace.empty())
            for (const auto& [c, trace] : s.errDic)
                if (trace == stackTrace) {
                    seen = true;
                    break;
                }
        const bool tooSoon =
            s.lastPostTime && static_cast<double>(now - *s.lastPostTime) < gapMillis;
        s.lastPostTime = now;
        if (tooSoon || seen) return;
        s.errDic.emplace(condition, stackTrace);
        text = s.userInfo +
               "\nTime:" + Utils::LocalTime::DefaultText(now) +
               "\nErrorCondition:" + condition + "\nErrorStackTrace" + stackTrace + "\n";
    }
    rt::Log::Info("错误日志汇报:" + text);
    const std::string base = Endpoint();
    if (base.empty()) {
        rt::Log::Warning("error report: no endpoint configured");
        return;
    }
    HttpPost(base + kPath, text, timeOut);
}

void ErrorReport::HttpPost(const std::string& url, std::string_view payload, int timeOut) {
    HttpReport::PostFramed(url, payload, timeOut);
}

std::string ErrorReport::Endpoint() {
    ReportState& s = State();
    std::string base;
    {
        std::lock_guard lock(s.mutex);
        // Copied under the lock and trimmed outside it; "host//" becomes "host", and a base of
        // slashes alone becomes empty, which AddError treats as no endpoint.
        base = s.endpoint ? *s.endpoint : s.configEndpoint;
    }
    while (!base.empty() && base.back() == '/') base.pop_back();  // the path brings its own "/"
    return base;
}

void ErrorReport::SetEndpoint(std::string base) {
    ReportState& s = State();
    std::lock_guard lock(s.mutex);
    s.endpoint = std::move(base);
}

std::string ErrorReport::userInfo() {
    ReportState& s = State();
    std::lock_guard lock(s.mutex);
    return s.userInfo;
}

std::size_t ErrorReport::ReportedCount() {
    ReportState& s = State();
    std::lock_guard lock(s.mutex);
    return s.errDic.size();
}

}  // namespace VexaGames::Net
