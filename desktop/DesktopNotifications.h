#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/app/EngineSystem.h"
#include "sdk/LocalNotifications.h"

namespace brimo {

/// The desktop's local notifications. The schedule (channels and notifications with their
/// fire times) is kept in the settings store under kScheduleKey, so it outlives the run;
/// notifications that come due while the game runs are shown through the desktop's
/// notification service (org.freedesktop.Notifications on the session bus, reached through
/// libnotify) or, in journal mode and whenever the service cannot be reached, written as one
/// JSON line each to the journal file and to the log.
///
/// Main thread, except the talking to the service and the journal, which a worker thread of
/// its own does, so a slow service never holds a frame.
class DesktopNotifications : public sdk::LocalNotifications {
  public:
    static constexpr const char* kScheduleKey = "DesktopNotifications";

    enum class Output { DesktopService, Journal };

    struct Settings {
        Output output = Output::Journal;
        /// One JSON line per notification shown or taken off there.
        std::filesystem::path journal;
        std::string appName = "Brimo Merge";
    };

    /// One notification of the schedule.
    struct Scheduled {
        int id = 0;
        std::string channel;
        std::string text;
        std::int64_t fireTimeMillis = 0;
        std::int64_t repeatIntervalMillis = 0;
        bool userCanDismiss = true;
        bool autoCancelOnTap = true;
        /// On screen (or in the journal) since it last came due.
        bool shown = false;
        /// The service's id of the shown notification; 0 when it has none.
        std::uint32_t serviceId = 0;
    };

    explicit DesktopNotifications(Settings settings);
    ~DesktopNotifications() override;

    void RegisterChannel(const sdk::NotificationChannel& channel) override;
    int SendNotification(const sdk::LocalNotification& notification,
                         const std::string& channelId) override;
    void CancelNotification(int id) override;
    void CancelAllNotifications() override;

    /// Shows every notification due at `nowMillis`; a repeating one moves on to its next time.
    void ShowDue(std::int64_t nowMillis);
    /// Waits until the worker has done everything handed to it, then takes in what it learnt.
    void Flush();

    std::vector<Scheduled> Schedule() const { return items_; }
    std::map<std::string, sdk::NotificationChannel> Channels() const { return channels_; }
    const Settings& settings() const { return settings_; }

  private:
    struct Job {
        enum class Kind { Show, Close } kind = Kind::Show;
        int id = 0;
        std::uint32_t serviceId = 0;
        std::string channel;
        std::string text;
        int urgency = 1;
        bool resident = false;
        /// When it was handed to the worker (the app's clock).
        std::int64_t time = 0;
    };

    /// Reads the stored schedule; every value is type- and range-checked, a damaged one logged
    /// and replaced by its default.
    void Load();
    void Save() const;
    int NewId();
    void Post(Job job);
    void Work();
    /// Service id, or nothing when the service could not be reached.
    std::optional<std::uint32_t> NotifyService(const Job& job, std::uint32_t replaces);
    bool CloseOnService(std::uint32_t serviceId);
    void WriteJournal(const Job& job, const std::string& via);
    /// Takes in the worker's results: service ids and log lines.
    void Collect();
    void Close(const Scheduled& item);
    void RefreshNextDue();

    Settings settings_;
    std::map<std::string, sdk::NotificationChannel> channels_;
    std::vector<Scheduled> items_;
    int nextId_ = 1;
    /// The earliest time something may come due.
    std::int64_t nextDue_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    // Filled by the worker, taken by Collect.
    std::map<int, std::uint32_t> learntIds_;
    std::vector<std::string> logLines_;
    /// The worker left something for Collect.
    std::atomic<bool> results_{false};
    bool warnedUnreachable_ = false;
    std::thread worker_;
};

/// Calls ShowDue once a frame with the app's clock (GameUtils::CurrentTimeMillis).
class NotificationSystem : public rt::EngineSystem {
  public:
    explicit NotificationSystem(std::shared_ptr<DesktopNotifications> notifications)
        : notifications_(std::move(notifications)) {}
    void OnBeginFrame() override;
    const std::shared_ptr<DesktopNotifications>& notifications() const { return notifications_; }

  private:
    std::shared_ptr<DesktopNotifications> notifications_;
};

}  // namespace brimo
