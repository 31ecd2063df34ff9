/*
 * Records vendor analytics calls as JSON lines in a local file. Each vendor has a client class
 * that turns its SDK's calls into an operation name with arguments and hands them to the one
 * shared journal through JournalClient. The journal redacts the arguments by key name, serialises
 * them and appends the line under a mutex. Keys and tokens are masked by the clients themselves,
 * before the arguments reach the journal, because redaction looks only for payout names.
 */
#include "desktop/AnalyticsJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "runtime/log/Log.h"
#include "sdk/AdjustSdk.h"
#include "sdk/AppsFlyer.h"
#include "sdk/RangersAppLog.h"
#include "sdk/ReyunTracking.h"
#include "sdk/TalkingData.h"

namespace brimo {

using Json = AnalyticsJournal::Json;

// Names under which payout details could travel (withdrawal forms, account records).
bool AnalyticsJournal::IsPayoutName(std::string name) {
    // Lower-casing makes the match ignore case. The parameter is unsigned char because tolower is
    // undefined for negative char values, which the bytes of non-ASCII names can be.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A part may stand anywhere in the name: "userAccountId" becomes "useraccountid" and matches
    // "account".
    for (const char* part : {"realname", "alipay", "account", "phone", "payee"})
        if (name.find(part) != std::string::npos) return true;
    // Plain "name" must match as a whole, or harmless keys such as "eventName" would be redacted
    // too.
    return name == "name";
}

AnalyticsJournal::AnalyticsJournal(const std::filesystem::path& dataDir)
    : file_(dataDir / kFileName) {
    // O_APPEND puts each write at the current end of the file, so earlier runs' lines stay.
    // O_CLOEXEC keeps the descriptor out of programs started with exec.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        rt::Log::Warning("analytics journal " + file_.string() +
                         " not opened: " + std::strerror(errno));
}

AnalyticsJournal::~AnalyticsJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsJournal::Write(std::string_view vendor, std::string_view operation, Json arguments) {
    Json line = Json::object();
    line["vendor"] = vendor;
    line["operation"] = operation;
    line["arguments"] = Redacted(std::move(arguments));
    // An indent of -1 keeps the JSON on one line, and line breaks inside strings come out escaped,
    // so the final newline is the only one. Invalid UTF-8 is replaced, where the default handler
    // would throw.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    // Redacting and serialising are done by now; the lock covers only the writing, and is held to
    // the end so that lines from two threads cannot mix.
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    // One write per line (O_APPEND): a reader never sees half a line from us.
    const char* p = text.data();
    std::size_t left = text.size();
    // An interrupted call is repeated, and a short count goes on from where it stopped: after 60
    // of 100 bytes, p has moved by 60 and left is 40. Any other failure gives up on the rest of
    // the line without a message.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::string AnalyticsJournal::Masked(const std::string& secret) {
    return secret.empty() ? "" : "set";
}

// Parses without exceptions: broken text yields a discarded value, which is no object and so stays
// text. Valid JSON of another kind stays text as well, so "[1,2]" is journalled as a string.
Json AnalyticsJournal::Embedded(const std::string& text) {
    Json parsed = Json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : Json(text);
}

Json AnalyticsJournal::Redacted(Json value) {
    if (value.is_object()) {
        // A match replaces the whole value, nested content included: {"account": {"id": 5}}
        // becomes {"account": "[redacted]"}. A null is kept, which still shows that nothing was
        // given. Other values are searched further down.
        for (auto it = value.begin(); it != value.end(); ++it)
            it.value() = IsPayoutName(it.key()) && !it.value().is_null() ? Json("[redacted]")
                                                                         : Redacted(it.value());
    } else if (value.is_array()) {
        for (auto& element : value) element = Redacted(element);
    }
    return value;
}

namespace {

// Shared base of the vendor clients, inherited privately so that its Write is no part of their
// interface. The vendor pointer is kept, not copied, so it must outlive the client; the classes
// below pass string literals.
class JournalClient {
  protected:
    JournalClient(std::shared_ptr<AnalyticsJournal> journal, const char* vendor)
        : journal_(std::move(journal)), vendor_(vendor) {}
    // The default gives calls without arguments an empty object, so "arguments" is {} for them and
    // not null.
    void Write(const char* operation, Json arguments = Json::object()) {
        journal_->Write(vendor_, operation, std::move(arguments));
    }

  private:
    std::shared_ptr<AnalyticsJournal> journal_;
    const char* vendor_;
};

class DesktopTalkingData : public sdk::TalkingData, JournalClient {
  public:
    explicit DesktopTalkingData(std::shared_ptr<AnalyticsJournal> j)
        : JournalClient(std::move(j), "TalkingData") {}
    void SetLogEnabled(bool enabled) override { Write("SetLogEnabled", {{"enabled", enabled}}); }
    void SessionStarted(const std::string& appKey, const std::string& channelId) override {
        Write("SessionStarted",
              {{"appKey", AnalyticsJournal::Masked(appKey)}, {"channelId", channelId}});
    }
    void SetExceptionReportEnabled(bool enabled) override {
        Write("SetExceptionReportEnabled", {{"enabled", enabled}});
    }
    void OnEvent(const std::string& eventId, const std::string& label,
                 const Values& values) override {
        // The values become members of an object, so that each key is checked for payout names on
        // the way to the file.
        Json parameters = Json::object();
        for (const auto& [key, value] : values) parameters[key] = value;
        Write("OnEvent", {{"eventId", eventId}, {"label", label}, {"parameters", parameters}});
    }
    void OnEvent(const std::string& eventId) override { Write("OnEvent", {{"eventId", eventId}}); }
    void SessionStopped() override { Write("SessionStopped"); }
};

class DesktopAppsFlyer : public sdk::AppsFlyer, JournalClient {
  public:
    explicit DesktopAppsFlyer(std::shared_ptr<AnalyticsJournal> j)
        : JournalClient(std::move(j), "AppsFlyer") {}
    void setAppsFlyerKey(const std::string& devKey) override {
        Write("setAppsFlyerKey", {{"devKey", AnalyticsJournal::Masked(devKey)}});
    }
    void setAppID(const std::string& appId) override { Write("setAppID", {{"appId", appId}}); }
    void init(const std::string& callbackObjectName) override {
        Write("init", {{"callbackObjectName", callbackObjectName}});
    }
    void trackRichEvent(const std::string& eventName, const Values* values) override {
        Json eventValues;  // null when the event has none
        // An empty set of values is journalled as {}, distinct from the null of a missing one; a
        // single value that is null becomes a JSON null under its key.
        if (values) {
            eventValues = Json::object();
            for (const auto& [key, value] : *values)
                eventValues[key] = value ? Json(*value) : Json();
        }
        Write("trackRichEvent", {{"eventName", eventName}, {"eventValues", eventValues}});
    }
};

class DesktopRangersAppLog : public sdk::RangersAppLog, JournalClient {
  public:
    explicit DesktopRangersAppLog(std::shared_ptr<AnalyticsJournal> j)
        : JournalClient(std::move(j), "RangersAppLog") {}
    void init(const std::string& appId, const std::string& channel) override {
        Write("init", {{"appId", appId}, {"channel", channel}});
    }
    void setLogEnabled(bool enabled) override { Write("setLogEnabled", {{"enabled", enabled}}); }
    void setPlayTrackingEnabled(bool enabled) override {
        Write("setPlayTrackingEnabled", {{"enabled", enabled}});
    }
};

class DesktopReyunTracking : public sdk::ReyunTracking, JournalClient {
  public:
    explicit DesktopReyunTracking(std::shared_ptr<AnalyticsJournal> j)
        : JournalClient(std::move(j), "ReyunTracking") {}
    void Init(const std::string& appKey, const std::string& channelId) override {
        Write("Init", {{"appKey", AnalyticsJournal::Masked(appKey)}, {"channelId", channelId}});
    }
};

class DesktopAdjust : public sdk::AdjustSdk, JournalClient {
  public:
    explicit DesktopAdjust(std::shared_ptr<AnalyticsJournal> j)
        : JournalClient(std::move(j), "Adjust") {}
    // Calls go straight to the journal, so no scene object is needed to carry them.
    void AttachTo(rt::SceneObject&) override {}
    void start(const sdk::AdjustConfig& config) override {
        Write("start", {{"appToken", AnalyticsJournal::Masked(config.appToken)},
                        {"environment", config.environment == sdk::AdjustEnvironment::Production
                                            ? "production"
                                            : "sandbox"},
                        {"logLevel", static_cast<int>(config.logLevel)}});
        // The call is journalled first even without a token; the delegate, if there is one, then
        // gets the error line.
        if (config.appToken.empty() && config.logDelegate)
            config.logDelegate("[Adjust]e: Missing App Token");
    }
    void trackEvent(const sdk::AdjustEvent& event) override {
        // One small object per parameter keeps their order and any repeated key, which a single
        // object would merge, and still leaves the key visible to redaction.
        Json partners = Json::array();
        for (const auto& [key, value] : event.partnerParameters)
            partners.push_back(Json::object({{key, value}}));
        Write("trackEvent", {{"eventToken", event.eventToken}, {"partnerParameters", partners}});
    }
};

}  // namespace

// Each client holds a share of the journal, so its file stays open as long as any of them lives.
void InstallDesktopAnalyticsClients(std::shared_ptr<AnalyticsJournal> journal) {
    sdk::TalkingData::SetClient(std::make_shared<DesktopTalkingData>(journal));
    sdk::AppsFlyer::SetClient(std::make_shared<DesktopAppsFlyer>(journal));
    sdk::RangersAppLog::SetClient(std::make_shared<DesktopRangersAppLog>(journal));
    sdk::ReyunTracking::SetClient(std::make_shared<DesktopReyunTracking>(journal));
    sdk::AdjustSdk::SetClient(std::make_shared<DesktopAdjust>(journal));
}

}  // namespace brimo
