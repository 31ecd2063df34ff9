#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "tracking/DataTracker.h"
#include "tracking/EventParameters.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace VexaGames::BuildTools::Config {
class AppConfig;
}

namespace VexaGames::Tracking {

/// The tracking façade: every part of the app reports analytics here. Each event goes to
/// every registered tracker in registration order, then to TalkingData and (when a key is
/// configured) AppsFlyer. The façade never filters. Main thread only.
///
/// Reach it as `DataTrackingManager::Instance()` (null only when there is no scene):
///
///     if (auto* t = DataTrackingManager::Instance())
///         t->trackEvent("Vexa_RewardVideoShow", EventParameters{{"position", position}});
class DataTrackingManager : public Singleton::SingletonComponent<DataTrackingManager> {
  public:
    /// The build configuration, kept at start; null when it could not be read.
    BuildTools::Config::AppConfig* appConfig = nullptr;
    /// The AppsFlyer developer key once AppsFlyer was started, else empty.
    std::string _appFlyersKey;
    /// Carried; nothing reads it.
    inline static std::string TrackingIOKey = "";

    /// Callback object name handed to AppsFlyer.
    static constexpr const char* kAppsFlyerCallbackObject = "AppsFlyerTrackerCallbacks";

    /// When the app loads, before the first scene: creates the manager, whose creation runs
    /// the start sequence (TalkingData session, "Base_StartGame", AppsFlyer, RangersAppLog).
    static void StaticStart();

    /// Adds a tracker (a component that implements DataTracker). A second tracker of a class
    /// already registered is refused with an error and the first one kept.
    template <class T>
    requires std::derived_from<T, DataTracker> && std::derived_from<T, rt::Component>
    void RegisterTracker(T* tracker) {
        if (tracker) RegisterTrackerEntry(*tracker, *tracker);
    }
    /// True when a live tracker of the class is registered.
    template <class T>
    bool HasTracker() const {
        return HasTrackerOfType(typeid(T));
    }

    /// One event to every tracker and the two vendors. Either map may be absent.
    void trackEvent(const std::string& eventName,
                    const std::optional<EventParameters>& parameters = std::nullopt,
                    const std::optional<EventParameters>& atadInfoParameters = std::nullopt);
    /// An event injected by the Android side as JSON text
    /// ({"eventName": .., "parameters": {..}, "atadInfoParameters": {..}}). Malformed text is
    /// logged and dropped.
    void NativeTrackEvent(const std::string& jsonData);
    /// The same for the other mobile platform, with flat "position" and "callbackInfo".
    void IOSNativeTrackEvent(const std::string& jsonData);

    void userSet(const EventParameters& parameters);
    void login();
    void trackLevel(const std::string& type, const std::string& level);

    /// Starts the Reyun tracking service when the build asks for a manual start.
    void trackingIOManualInit();
    void trackingLogin();
    void trackingRegister();
    /// Starts AppsFlyer with the key (start step 4).
    void InitAppsFlyer(const std::string& appFlyersKey);

    /// The app gained or lost focus: "Base_Reception" / "Base_Backstage" to the maker's
    /// tracker. The host calls it from its window's focus notifications.
    void OnFocusChanged(bool hasFocus);

    void OnStart() override;
    void OnDestroy() override;

  protected:
    void OnCreateValidly() override;

  private:
    struct Registration {
        std::type_index type;
        std::string name;
        DataTracker* tracker;
        rt::Ref<rt::Component> alive;
    };

    void RegisterTrackerEntry(DataTracker& tracker, rt::Component& component);
    bool HasTrackerOfType(const std::type_index& type) const;
    /// The live trackers in registration order; forgets destroyed ones.
    std::vector<Registration> LiveTrackers();
    /// Parses an injected event; `fill` reads its maps. Malformed text logs `errorText`.
    template <class Fill>
    void TrackInjected(const std::string& jsonData, const char* errorText, Fill fill);
    /// Calls every live tracker; a failure is logged and the others are still called.
    void ForEachTracker(const std::string& operation,
                        const std::function<void(DataTracker&)>& call);

    /// Registered trackers, at most one per class, in registration order.
    std::vector<Registration> _dataTrackers;
    bool adopted_ = false;  // this component became the instance
    bool sessionStarted_ = false;
};

}  // namespace VexaGames::Tracking
