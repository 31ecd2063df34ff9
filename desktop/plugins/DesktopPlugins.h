#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace rt {
class Prefs;
}
namespace rt::java {
class DesktopJavaBackend;
}

namespace brimo {

/// What the desktop reports of the device, as a recording keeps it for its replay.
struct DesktopDevice {
    /// The user's locale name (LC_ALL, LC_MESSAGES or LANG, the first set; "" for none).
    std::string locale;
    /// The operating system, as uname names it.
    std::string sysname = "Linux", release, machine;

    static DesktopDevice OfThisMachine();
};

/// What the desktop's stand-ins for the Android plug-ins need from the host.
struct DesktopPluginSettings {
    /// The device to report; empty: this machine (a replay gives the recorded one).
    std::optional<DesktopDevice> device;
    /// The --lang choice, "cn" or "en"; empty: the user's locale.
    std::string lang;
    /// Pixels per density-independent pixel (Android's DisplayMetrics.density). The 540-pixel
    /// window stands for a phone 393 dp wide (1080 pixels at 2.75), so a 300 dp native ad or a
    /// 320 dp banner fits it as it would fit the phone.
    float density = 1.375f;
    std::string packageName = "cn.vexa.brimomerge";
    std::string appVersion = "1.0.0";
    /// The app's persistent data directory.
    std::filesystem::path dataDir;
    /// Where the per-installation id lives; null: rt::Prefs::Instance().
    rt::Prefs* prefs = nullptr;
    /// The manifest's meta-data (getAndroidMetaData), e.g. {"VXChannelID", "desktop"}.
    std::map<std::string, std::string> manifestMetaData;
    /// Shows a native tip; the host wires it to an on-screen toast. Default: a log line.
    std::function<void(const std::string&)> showTip;
    /// Shows the rate-the-app prompt; the host wires it to an on-screen dialog. Default: a
    /// log line.
    std::function<void()> showRatePrompt;
    /// Opens a web page that passed the https check; default: xdg-open.
    std::function<void(const std::string&)> openInBrowser;
};

/// Registers the desktop implementations of the Java classes the app calls
/// ("cn.vexa.plugin.GamePlugin", "cn.vexa.game.android.WebViewPlugin", the host activity with
/// its content resolver, application context and GetOAID, "android.provider.Settings$Secure",
/// the app-update plug-in, "cn.vexa.game.android.MyApplication") and fills in the platform
/// facts (package, version, OS, language, data path). Call once at start, after rt::Prefs::Init
/// (the installation id is read at once) and before the game asks the bridge anything.
void RegisterDesktopPlugins(rt::java::DesktopJavaBackend& backend, DesktopPluginSettings settings);

/// The host saw the window regain focus: the registered application-state listener hears
/// onForeground() from a thread of its own, as on a phone; the call returns once the listener
/// has, so what it hands back to the main thread lands in this frame whatever the machine's
/// speed.
void NotifyDesktopForeground();

/// The per-installation id that stands in for the Android ID: a random UUID made on first
/// use and kept in the settings store. Never derived from the machine.
std::string DesktopInstallationId(rt::Prefs& prefs);
/// Gives the installation `id` unless it has one (a seeded run's reproducible device).
void SetDesktopInstallationId(rt::Prefs& prefs, const std::string& id);

}  // namespace brimo
