/*
 * Keeps a stored schedule of local notifications and shows each when it falls due, through
 * libnotify or, where that is not chosen or fails, as journal lines. The calling side owns the
 * schedule: it loads it at construction, saves it to Prefs after changes and checks it in ShowDue.
 * Showing and closing become jobs in a first-in, first-out queue for one worker thread, so a slow
 * service does not hold up a frame. The worker never touches the schedule; it leaves service ids
 * and log lines under the mutex, and Collect fetches them.
 */
#include "desktop/DesktopNotifications.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "platform/GameUtils.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace brimo {

using Json = nlohmann::ordered_json;

namespace {

// Default and High share the normal urgency; only Low differs. The last return covers a value
// outside the enumerators.
int UrgencyOf(sdk::NotificationImportance importance) {
    switch (importance) {
        case sdk::NotificationImportance::Low:
            return 0;
        case sdk::NotificationImportance::Default:
        case sdk::NotificationImportance::High:
            return 1;
    }
    return 1;
}

// libnotify keeps one connection for the process, made by its first caller; the worker
// threads that talk to the service are its only callers.
bool NotifyReady(const std::string& appName) {
    static std::once_flag once;
    static bool ready = false;
    // A failure is remembered like a success: it is not tried again in this process, and later
    // notifications go to the journal. The name given by the first call is the one that counts.
    std::call_once(once, [&] { ready = notify_init(appName.c_str()); });
    return ready;
}

// A notification object for the service's notification `id` (0: a new one).
NotifyNotification* Notification(const std::string& appName, const std::string& text,
                                 std::uint32_t id) {
    NotifyNotification* n = notify_notification_new("", text.c_str(), nullptr);
    g_object_set(n, "app-name", appName.c_str(), nullptr);
    // With the id set, showing replaces the notification the service already has, and closing
    // addresses it. The caller owns the returned object and must unreference it.
    if (id != 0) g_object_set(n, "id", static_cast<gint>(id), nullptr);
    return n;
}

}  // namespace

DesktopNotifications::DesktopNotifications(Settings settings) : settings_(std::move(settings)) {
    Load();
    RefreshNextDue();
    // Started last, when the schedule is loaded and the members the worker uses are ready.
    worker_ = std::thread([this] { Work(); });
}

DesktopNotifications::~DesktopNotifications() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. The join then waits until the jobs already queued are done.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

namespace {

// Fire times and repeats from the first of 1970 to the end of 9999: the schedule's arithmetic
// on them cannot overflow.
constexpr std::int64_t kLatestMillis = 253402300799999;

/// `key` of a stored object as a T within [lo, hi]; absent gives `def`, and a value of another
/// kind or out of range is logged (naming `where`) and gives `def` as well.
template <class T>
T Stored(const Json& object, const char* key, T def, const std::string& where,
         T lo = std::numeric_limits<T>::lowest(), T hi = std::numeric_limits<T>::max()) {
    const auto it = object.find(key);
    if (it == object.end()) return def;
    try {
        const T value = rt::json::FromJson<T>(*it);
        // Only numbers have a range. For strings the default limits are empty strings and are
        // never compared. The error thrown here lands in the catch below, so a bad range and a bad
        // type end the same way: a stored 7 where 0 to 2 is allowed is logged and gives the
        // default.
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            if (value < lo || value > hi) throw rt::JsonError({}, "out of range");
        return value;
    } catch (const rt::JsonError& e) {
        rt::Log::Warning("the stored notification schedule: " + where + " \"" + key + "\" is " +
                         it->dump(-1, ' ', false, Json::error_handler_t::replace) + " (" +
                         e.Problem() + "); " + rt::json::ToString(def) + " is used");
        return def;
    }
}

}  // namespace

// Restores the schedule piece by piece: damage to one value costs that value, damage to a list
// costs that list, and only text that is no JSON object loses everything.
void DesktopNotifications::Load() {
    const std::string text = rt::Prefs::Instance().GetString(kScheduleKey, "");
    if (text.empty()) return;
    const Json stored = Json::parse(text, nullptr, false);
    if (!stored.is_object()) {
        rt::Log::Warning("the stored notification schedule is damaged; starting without one");
        return;
    }
    nextId_ = Stored(stored, "nextId", 1, "the schedule's", 1);
    // Looks up a member that must be of the kind `is` tests for. An absent one gives null
    // silently, one of the wrong kind gives null with a warning.
    auto list = [&stored](const char* key, bool (Json::*is)() const noexcept) -> const Json* {
        const auto it = stored.find(key);
        if (it == stored.end()) return nullptr;
        if (((*it).*is)()) return &*it;
        rt::Log::Warning(std::string("the stored notification schedule: \"") + key +
                         "\" is damaged; none are used");
        return nullptr;
    };
    if (const Json* items = list("items", &Json::is_array))
        for (const Json& j : *items) {
            if (!j.is_object()) continue;
            Scheduled s;
            const std::string where = "a notification's";
            // The default 0 lies outside the allowed range on purpose: it marks an entry without a
            // usable id, which is dropped below.
            s.id = Stored(j, "id", 0, where, 1);
            s.channel = Stored(j, "channel", std::string(), where);
            s.text = Stored(j, "text", std::string(), where);
            s.fireTimeMillis =
                Stored(j, "fireTime", std::int64_t{0}, where, std::int64_t{0}, kLatestMillis);
            s.repeatIntervalMillis =
                Stored(j, "repeatInterval", std::int64_t{0}, where, std::int64_t{0}, kLatestMillis);
            s.userCanDismiss = Stored(j, "userCanDismiss", true, where);
            s.autoCancelOnTap = Stored(j, "autoCancelOnTap", true, where);
            s.shown = Stored(j, "shown", false, where);
            s.serviceId = Stored(j, "serviceId", std::uint32_t{0}, where);
            if (s.id <= 0) continue;  // no id, nothing to cancel it by
            // A later id must never repeat a stored one.
            if (s.id >= nextId_) nextId_ = s.id < std::numeric_limits<int>::max() ? s.id + 1 : s.id;
            items_.push_back(std::move(s));
        }
    if (const Json* channels = list("channels", &Json::is_object))
        for (const auto& [id, c] : channels->items()) {
            if (!c.is_object()) continue;
            const std::string where = "channel \"" + id + "\"'s";
            sdk::NotificationChannel channel;
            channel.id = id;
            channel.title = Stored(c, "title", std::string(), where);
            channel.description = Stored(c, "description", std::string(), where);
            // The range is checked before the cast, so a number beyond 0 to 2 never becomes an
            // importance.
            channel.importance =
                static_cast<sdk::NotificationImportance>(Stored(c, "importance", 1, where, 0, 2));
            channels_[id] = channel;
        }
}

int DesktopNotifications::NewId() {
    // Ids count up; at the largest the smallest one not in use is taken.
    if (nextId_ < std::numeric_limits<int>::max()) return nextId_++;
    // Tries 1, 2, 3 and so on against the schedule: with 1 and 2 taken the result is 3. The search
    // ends because the schedule is finite.
    int id = 1;
    while (
        std::any_of(items_.begin(), items_.end(), [id](const Scheduled& s) { return s.id == id; }))
        ++id;
    return id;
}

// Writes the whole schedule anew each time. The key names are the ones Load reads; a key changed
// in only one of the two falls back to its default at the next start.
void DesktopNotifications::Save() const {
    Json stored;
    stored["nextId"] = nextId_;
    Json channels = Json::object();
    for (const auto& [id, c] : channels_)
        channels[id] = {{"title", c.title},
                        {"description", c.description},
                        {"importance", static_cast<int>(c.importance)}};
    stored["channels"] = std::move(channels);
    Json items = Json::array();
    for (const Scheduled& s : items_)
        items.push_back({{"id", s.id},
                         {"channel", s.channel},
                         {"text", s.text},
                         {"fireTime", s.fireTimeMillis},
                         {"repeatInterval", s.repeatIntervalMillis},
                         {"userCanDismiss", s.userCanDismiss},
                         {"autoCancelOnTap", s.autoCancelOnTap},
                         {"shown", s.shown},
                         {"serviceId", s.serviceId}});
    stored["items"] = std::move(items);
    // A text that is no valid UTF-8 must not end the game: its bad bytes are replaced.
    rt::Prefs::Instance().SetString(kScheduleKey,
                                    stored.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void DesktopNotifications::RegisterChannel(const sdk::NotificationChannel& channel) {
    channels_[channel.id] = channel;
    Save();
}

int DesktopNotifications::SendNotification(const sdk::LocalNotification& notification,
                                           const std::string& channelId) {
    Scheduled s;
    s.id = NewId();
    s.channel = channelId;
    // The desktop shows no title line apart from the text when there is none.
    s.text = notification.title.empty() ? notification.text
                                        : notification.title + "\n" + notification.text;
    s.fireTimeMillis = notification.fireTimeMillis;
    // A negative interval counts as no repeat; ShowDue divides only by intervals above 0.
    s.repeatIntervalMillis = std::max<std::int64_t>(0, notification.repeatIntervalMillis);
    s.userCanDismiss = notification.userCanDismiss;
    s.autoCancelOnTap = notification.autoCancelOnTap;
    items_.push_back(s);
    Save();
    // A new item can only bring the next due time forward, so the minimum is enough. Removing or
    // showing items needs the full RefreshNextDue.
    nextDue_ = std::min(nextDue_, s.fireTimeMillis);
    return s.id;
}

void DesktopNotifications::Close(const Scheduled& item) {
    // Something never shown, in this run or a stored one, has nothing to take off the screen. One
    // shown a moment ago may not have its service id here yet; its close job still queues behind
    // the show job, and the worker knows the id by then.
    if (!item.shown && item.serviceId == 0) return;
    Job job;
    job.kind = Job::Kind::Close;
    job.id = item.id;
    job.serviceId = item.serviceId;
    job.channel = item.channel;
    job.text = item.text;
    Post(std::move(job));
}

void DesktopNotifications::CancelNotification(int id) {
    // Fetches service ids first, so that the close job carries the latest one.
    Collect();
    auto it = std::find_if(items_.begin(), items_.end(), [id](const Scheduled& s) { return s.id == id; });
    if (it == items_.end()) return;
    // Close copies what the worker needs into its job, so the item can be erased right after.
    Close(*it);
    items_.erase(it);
    Save();
    RefreshNextDue();
}

void DesktopNotifications::CancelAllNotifications() {
    Collect();
    for (const Scheduled& s : items_) Close(s);
    items_.clear();
    Save();
    RefreshNextDue();
}

void DesktopNotifications::ShowDue(std::int64_t nowMillis) {
    // Called every frame: most frames have nothing due and nothing from the worker.
    if (nowMillis < nextDue_ && !results_.load()) return;
    // Runs before the jobs are built, so a repeat carries the service id learnt from its last
    // showing.
    Collect();
    bool changed = false;
    for (Scheduled& s : items_) {
        if (s.fireTimeMillis > nowMillis) continue;
        // A one-time notification stays in the schedule after showing, so that it can still be
        // cancelled, but is not shown twice.
        if (s.shown && s.repeatIntervalMillis == 0) continue;
        Job job;
        job.kind = Job::Kind::Show;
        job.id = s.id;
        job.serviceId = s.serviceId;
        job.channel = s.channel;
        job.text = s.text;
        // An item whose channel is not registered keeps the job's default urgency.
        if (auto c = channels_.find(s.channel); c != channels_.end())
            job.urgency = UrgencyOf(c->second.importance);
        job.resident = !s.userCanDismiss;
        Post(std::move(job));
        // Set once the job is queued, without waiting for the service; otherwise the next frame
        // would post it again.
        s.shown = true;
        // A repeating notification shows once for the times it missed, then waits for the next.
        if (s.repeatIntervalMillis > 0) {
            const std::int64_t behind = nowMillis - s.fireTimeMillis;
            // Moves to the first time after now, in step with the original times. Fire time 1000,
            // interval 300, now 1700: behind is 700, 700 / 300 + 1 is 3, so the next time is 1900.
            // Being exactly on time still moves one interval ahead.
            s.fireTimeMillis += (behind / s.repeatIntervalMillis + 1) * s.repeatIntervalMillis;
        }
        changed = true;
    }
    if (changed) Save();
    RefreshNextDue();
}

void DesktopNotifications::RefreshNextDue() {
    // The largest value means nothing is due, which lets ShowDue return at once. One-time items
    // already shown are left out, or their past times would make every frame do the full pass.
    nextDue_ = std::numeric_limits<std::int64_t>::max();
    for (const Scheduled& s : items_)
        if (!s.shown || s.repeatIntervalMillis > 0) nextDue_ = std::min(nextDue_, s.fireTimeMillis);
}

void DesktopNotifications::Collect() {
    std::map<int, std::uint32_t> learnt;
    std::vector<std::string> lines;
    {
        // The results are swapped out under the lock and handled after it, so the worker is held
        // up only briefly. The flag is cleared under the same lock it is set under, so no result
        // is lost between the two.
        std::lock_guard lock(mutex_);
        learnt.swap(learntIds_);
        lines.swap(logLines_);
        results_ = false;
    }
    for (const std::string& line : lines) rt::Log::Info(line);
    if (learnt.empty()) return;
    // Ids learnt for items cancelled in the meantime find no match and are dropped.
    for (Scheduled& s : items_)
        if (auto it = learnt.find(s.id); it != learnt.end()) s.serviceId = it->second;
    Save();
}

void DesktopNotifications::Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since the last job may still be running; busy_ covers that
    // time.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    // Collect takes this mutex itself, so it must be released first.
    lock.unlock();
    Collect();
}

// Stamps the job with the time of posting, which is the time the journal shows even if the worker
// gets to it later.
void DesktopNotifications::Post(Job job) {
    job.time = VexaGames::Utils::GameUtils::CurrentTimeMillis();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DesktopNotifications::Work() {
    // The service's ids of what this run showed, so a re-shown notification replaces itself.
    std::map<int, std::uint32_t> serviceIds;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Returns only with an empty queue, so after stop_ is set the remaining jobs are still
            // carried out.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set in the same locked step that takes the job out, so Flush never sees an empty
            // queue and an idle worker while a job is in hand.
            busy_ = true;
        }
        const bool viaService = settings_.output == Output::DesktopService;
        bool done = false;
        if (job.kind == Job::Kind::Show) {
            if (viaService) {
                std::uint32_t replaces = job.serviceId;
                // The worker's own record wins over the job's id, which may be older. If the
                // service answered the first showing with 12, the repeat replaces 12 even before
                // Collect has stored it.
                if (auto it = serviceIds.find(job.id); it != serviceIds.end()) replaces = it->second;
                if (auto id = NotifyService(job, replaces)) {
                    serviceIds[job.id] = *id;
                    std::lock_guard lock(mutex_);
                    learntIds_[job.id] = *id;
                    results_ = true;
                    done = true;
                }
            }
            if (!done) WriteJournal(job, viaService ? "journal (no notification service)" : "journal");
        } else {
            std::uint32_t id = job.serviceId;
            if (auto it = serviceIds.find(job.id); it != serviceIds.end()) id = it->second;
            // Forgotten on closing, so a later notification under the same id does not replace one
            // that is gone.
            serviceIds.erase(job.id);
            if (viaService && id != 0) done = CloseOnService(id);
            if (!done) WriteJournal(job, "journal");
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

std::optional<std::uint32_t> DesktopNotifications::NotifyService(const Job& job,
                                                                 std::uint32_t replaces) {
    // 0 stands for failure throughout: libnotify not ready, the showing refused, or no id given
    // back.
    std::uint32_t id = 0;
    if (NotifyReady(settings_.appName)) {
        NotifyNotification* n = Notification(settings_.appName, job.text, replaces);
        notify_notification_set_urgency(
            n, job.urgency == 0 ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL);
        if (job.resident) notify_notification_set_hint(n, "resident", g_variant_new_boolean(TRUE));
        // A resident notification, one the user may not dismiss, stays until it is closed; the
        // others expire by the service's own default.
        notify_notification_set_timeout(
            n, job.resident ? NOTIFY_EXPIRES_NEVER : NOTIFY_EXPIRES_DEFAULT);
        GError* error = nullptr;
        if (notify_notification_show(n, &error)) {
            gint shown = 0;
            g_object_get(n, "id", &shown, nullptr);
            if (shown > 0) id = static_cast<std::uint32_t>(shown);
        }
        if (error) g_error_free(error);
        g_object_unref(n);
    }
    if (id != 0) return id;
    std::lock_guard lock(mutex_);
    // The message is logged once per object, though each failed showing still goes to the journal.
    // It travels through logLines_ because the worker leaves logging to Collect.
    if (!warnedUnreachable_) {
        warnedUnreachable_ = true;
        logLines_.push_back("no desktop notification service could be reached; notifications go "
                            "to the journal " + settings_.journal.string());
        results_ = true;
    }
    return std::nullopt;
}

bool DesktopNotifications::CloseOnService(std::uint32_t serviceId) {
    if (!NotifyReady(settings_.appName)) return false;
    // A fresh object carrying only the id is enough to close; the text plays no part.
    NotifyNotification* n = Notification(settings_.appName, "", serviceId);
    GError* error = nullptr;
    const bool closed = notify_notification_close(n, &error);
    if (error) g_error_free(error);
    g_object_unref(n);
    return closed;
}

void DesktopNotifications::WriteJournal(const Job& job, const std::string& via) {
    Json line;
    line["time"] = job.time;
    line["operation"] = job.kind == Job::Kind::Show ? "show" : "close";
    line["id"] = job.id;
    line["channel"] = job.channel;
    line["text"] = job.text;
    line["via"] = via;
    const std::string text = line.dump();
    // The file is opened and closed for each line. With no journal path the line still reaches the
    // log.
    if (!settings_.journal.empty()) {
        std::ofstream out(settings_.journal, std::ios::app);
        out << text << '\n';
    }
    std::lock_guard lock(mutex_);
    logLines_.push_back("notification " + text);
    results_ = true;
}

// Drives the schedule: due notifications are posted, and the worker's results picked up, at the
// beginning of a frame.
void NotificationSystem::OnBeginFrame() {
    notifications_->ShowDue(VexaGames::Utils::GameUtils::CurrentTimeMillis());
}

}  // namespace brimo
