#pragma once

#include <memory>

#include "ads/SplashApplicationStateListener.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace VexaGames::ad {

/// Registers the re-entry splash listener with the Android application object before its
/// first frame; the listener set by then (the ad manager sets one) is the one registered,
/// for the life of the process.
class ReenterAd : public Singleton::SingletonComponent<ReenterAd> {
  public:
    static constexpr const char* kApplicationClass = "cn.vexa.game.android.MyApplication";

    void Init() {}
    const std::shared_ptr<SplashApplicationStateListener>& StateListener() const {
        return stateListener;
    }
    void SetStateListener(std::shared_ptr<SplashApplicationStateListener> listener) {
        stateListener = std::move(listener);
    }

    void OnStart() override;

  private:
    std::shared_ptr<SplashApplicationStateListener> stateListener;
};

}  // namespace VexaGames::ad
