#pragma once

#include <functional>
#include <string>

#include "runtime/java/JavaObject.h"

namespace VexaGames::Utils {

/// Calls into the Android side for device identifiers, device facts and native UI. Guarded
/// calls never fail towards the caller: they log and return their fall-back ("" unless
/// stated). Unguarded ones pass a bridge failure (rt::java::JavaException) on.
class GamePlugin {
  public:
    static constexpr const char* kGamePluginClass = "cn.vexa.plugin.GamePlugin";
    static constexpr const char* kWebViewPluginClass = "cn.vexa.game.android.WebViewPlugin";

    /// The manifest meta-data string for key; "" on failure (logged as an error).
    static std::string getAndroidMetaData(const std::string& key);
    /// Device language code ("zh-CN", "pt-BR"); "" on failure.
    static std::string GetLanguage();
    /// OS version; the platform's operating-system description on failure.
    static std::string GetOSVersion();
    /// Country code; "" on failure.
    static std::string GetCountry();

    /// Shows a short native tip, only while a game configuration is in force and has native
    /// tips switched on (see SetNativeTipsSwitch). Not guarded.
    static void ShowTips(const std::string& s, int type = 0);
    static int Dp2Px(int dp);
    static int Px2Dp(int px);
    /// The rate-the-app prompt. Not guarded.
    static void showCommentPrompt();
    /// An in-app web page. Not guarded.
    static void openWebView(const std::string& url, const std::string& title);

    static std::string GetAndroidID();
    /// "" where the platform refuses the IMEI to apps (every modern phone).
    static std::string GetIMEI();
    static std::string GetOAID();
    /// The application context of the host activity; failures pass to the caller.
    static rt::java::JavaObjectPtr getApplicationContext();

    static std::string GetIdfv() { return ""; }
    static void AVAudioSession(bool /*state*/) {}
    static float screenBoundsWidth();
    static float screenBoundsHeight();

    /// How ShowTips learns whether a game configuration is in force and wants native tips:
    /// the configuration layer installs
    /// `[] { auto c = GameConfigHelper::Instance(); return c && c->shouldOpenNativeTips(); }`
    /// at start, which keeps this bridge free of the configuration loader. Until then (and
    /// with null) tips stay silent, as with no configuration.
    static void SetNativeTipsSwitch(std::function<bool()> nativeTipsOn);
};

}  // namespace VexaGames::Utils
