#pragma once

#include <string>

#include "runtime/java/JavaObject.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace VexaGames::Android {

/// Binds the Java app-update plug-in when created. Nothing in this app calls it yet.
class AppUpdatePlugin : public Singleton::SingletonComponent<AppUpdatePlugin> {
  public:
    static constexpr const char* kJavaClass = "cn.vexa.game.android.appupdate.AppUpdatePlugin";

    /// Calls the plug-in's init(host activity, isGooglePlay); a missing plug-in passes the
    /// bridge failure to the caller.
    void Init(bool isGooglePlay);
    /// Fills {0} of updateUrl with the current Unix time in milliseconds and asks the plug-in
    /// to check that address.
    void CheckUpdate(const std::string& updateUrl);

    /// The bound Java singleton; null when the plug-in is missing.
    const rt::java::JavaObjectPtr& plugin() const { return plugin_; }

  protected:
    void OnCreateValidly() override;

  private:
    const rt::java::JavaObjectPtr& Plugin() const;

    rt::java::JavaObjectPtr plugin_;
};

}  // namespace VexaGames::Android
