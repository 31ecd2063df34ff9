#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sdk {

/// How much a channel's notifications interrupt the user.
enum class NotificationImportance { Low, Default, High };

/// Who may see a notification on a locked screen.
enum class LockScreenVisibility { Public, Private, Secret };

/// A notification channel; registering one again with the same id updates it.
struct NotificationChannel {
    std::string id;
    std::string title;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
    bool enableLights = false;
    bool enableVibration = false;
    bool canShowBadge = false;
    bool canBypassDnd = false;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
};

/// One notification to post. Times are Unix milliseconds.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    /// Show the whole text, over several lines.
    bool bigTextStyle = false;
    std::int64_t fireTimeMillis = 0;
    /// Milliseconds between repeats; 0 fires once.
    std::int64_t repeatIntervalMillis = 0;
    /// False keeps it on screen until the app cancels it.
    bool userCanDismiss = true;
    bool autoCancelOnTap = true;
};

/// The platform's local-notification service: the operations the app uses. Main thread.
class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    /// Schedules `notification` on the channel; returns its id (never -1).
    virtual int SendNotification(const LocalNotification& notification,
                                 const std::string& channelId) = 0;
    /// Cancels a scheduled notification and takes it off the screen if it is shown.
    virtual void CancelNotification(int id) = 0;
    /// Cancels every notification the app has scheduled or shown.
    virtual void CancelAllNotifications() = 0;

    /// The service the host installed; null (calls are skipped) until then.
    static std::shared_ptr<LocalNotifications> Client();
    static void SetClient(std::shared_ptr<LocalNotifications> client);
};

}  // namespace sdk
