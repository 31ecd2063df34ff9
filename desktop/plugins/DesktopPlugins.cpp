#include "desktop/plugins/DesktopPlugins.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <memory>
#include <mutex>

#include "desktop/plugins/BrowserLauncher.h"
#include "desktop/plugins/DesktopLocale.h"
#include "platform/GameUtils.h"
#include "platform/Guid.h"
#include "platform/PlatformInfo.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace brimo {

using rt::java::Arg;
using rt::java::JavaArgs;
using rt::java::JavaException;
using rt::java::JavaObjectPtr;
using rt::java::JavaValue;
using rt::java::NativeJavaObject;

namespace {

// Renaming this key would make existing installations look new: they would get a fresh id and with
// it another device identifier.
constexpr const char* kInstallationIdKey = "__desktop_installation_id__";

using Uname = DesktopDevice;

// The state listener registered through MyApplication.setStateListener.
struct ForegroundState {
    // Held just while the listener is swapped or copied, not while it runs.
    std::mutex mutex;
    JavaObjectPtr listener;
};

ForegroundState& Foreground() {
    // Allocated once and not deleted, so a thread still registering a listener during process exit
    // does not meet a destroyed mutex.
    static auto* state = new ForegroundState;
    return *state;
}

JavaObjectPtr Object(std::string className) {
    return std::make_shared<NativeJavaObject>(std::move(className));
}

// Pass only objects made by Object(): the static_cast checks nothing, and a null pointer would be
// dereferenced.
NativeJavaObject& Native(const JavaObjectPtr& o) {
    return static_cast<NativeJavaObject&>(*o);
}

void RegisterGamePlugin(rt::java::DesktopJavaBackend& backend,
                        const std::shared_ptr<const DesktopPluginSettings>& settings,
                        const DesktopLocale& locale, const Uname& uname) {
    const char* cls = "cn.vexa.plugin.GamePlugin";
    backend.RegisterStatic(cls, "getAndroidMetaData", [settings](const JavaArgs& args) {
        auto key = Arg<std::string>(args, 0, "getAndroidMetaData");
        auto it = settings->manifestMetaData.find(key);
        // Android answers null for a key the manifest does not carry.
        return it == settings->manifestMetaData.end() ? JavaValue() : JavaValue(it->second);
    });
    auto plugin = Object(cls);
    // A density of zero or less becomes 1, so Px2Dp cannot divide by zero.
    float density = settings->density > 0 ? settings->density : 1.0f;
    Native(plugin)
        .Define("GetLanguage", [tag = locale.Tag()](const JavaArgs&) { return JavaValue(tag); })
        .Define("GetCountry", [c = locale.country](const JavaArgs&) { return JavaValue(c); })
        .Define("GetOSVersion",
                [release = uname.release](const JavaArgs&) { return JavaValue(release); })
        .Define("ShowTips",
                [settings](const JavaArgs& args) {
                    auto text = Arg<std::string>(args, 0, "ShowTips");
                    if (settings->showTip)
                        settings->showTip(text);
                    else
                        rt::Log::Info("[tip] " + text);
                    return JavaValue();
                })
        .Define("Dp2Px",
                [density](const JavaArgs& args) {
                    float dp = static_cast<float>(Arg<int>(args, 0, "Dp2Px"));
                    // Adding a half before the cast drops the fraction rounds values from zero up
                    // to the nearest pixel: at density 1.375, 300 dp give 412.5, then 413.
                    return JavaValue(static_cast<int>(dp * density + 0.5f));
                })
        .Define("Px2Dp", [density](const JavaArgs& args) {
            float px = static_cast<float>(Arg<int>(args, 0, "Px2Dp"));
            // The way back, rounded alike: 540 pixels at 1.375 give 392.7, so 393 dp.
            return JavaValue(static_cast<int>(px / density + 0.5f));
        });
    // The lambda's shared pointer keeps the object alive, and repeated getInstance calls return
    // the same one.
    backend.RegisterStatic(cls, "getInstance", [plugin](const JavaArgs&) { return plugin; });
}

void RegisterWebViewPlugin(rt::java::DesktopJavaBackend& backend,
                           const std::shared_ptr<const DesktopPluginSettings>& settings) {
    const char* cls = "cn.vexa.game.android.WebViewPlugin";
    auto plugin = Object(cls);
    Native(plugin)
        .Define("ShowComment",
                [settings](const JavaArgs&) {
                    if (settings->showRatePrompt)
                        settings->showRatePrompt();
                    else
                        rt::Log::Info("[rate prompt] Enjoying the game? Rate it!");
                    return JavaValue();
                })
        .Define("openWebView", [settings](const JavaArgs& args) {
            auto url = Arg<std::string>(args, 0, "openWebView");
            // The check stands before both ways of opening, so a host's own openInBrowser gets no
            // address that failed it. The warning leaves the address itself out of the log.
            if (!BrowserLauncher::IsOpenableWebAddress(url)) {
                rt::Log::Warning("openWebView: refused an address that is not https");
            } else if (settings->openInBrowser) {
                settings->openInBrowser(url);
            } else {
                BrowserLauncher::Open(url);
            }
            return JavaValue();
        });
    backend.RegisterStatic(cls, "getInstance", [plugin](const JavaArgs&) { return plugin; });
}

void RegisterDevice(rt::java::DesktopJavaBackend& backend,
                    const std::shared_ptr<const DesktopPluginSettings>& settings) {
    auto resolver = Object("android.content.ContentResolver");
    // The desktop has no IMEI: "" as a phone without one gives, which is no error (a refusal
    // would count one in every run).
    auto telephony = Object("android.telephony.TelephonyManager");
    Native(telephony).Define("getDeviceId",
                             [](const JavaArgs&) { return JavaValue(std::string()); });
    auto context = Object("android.app.Application");
    Native(context).Define("getSystemService", [telephony](const JavaArgs& args) {
        // Other service names get a null, so a caller must expect that for anything but "phone".
        return Arg<std::string>(args, 0, "getSystemService") == "phone" ? JavaValue(telephony)
                                                                        : JavaValue();
    });
    auto activity = Object(std::string(rt::java::ActivityClass()));
    Native(activity)
        .Define("getContentResolver", [resolver](const JavaArgs&) { return resolver; })
        .Define("getApplicationContext", [context](const JavaArgs&) { return context; })
        // No advertising-id provider on the desktop: "" as on a phone without one.
        .Define("GetOAID", [](const JavaArgs&) { return JavaValue(std::string()); });
    backend.RegisterStaticField(std::string(rt::java::ActivityClass()),
                                std::string(rt::java::kActivityField),
                                [activity] { return activity; });

    backend.RegisterStatic(
        "android.provider.Settings$Secure", "getString", [settings](const JavaArgs& args) {
            // The name is argument 1 because Settings.Secure.getString takes the content resolver
            // first.
            auto name = Arg<std::string>(args, 1, "getString");
            if (name != "android_id") return JavaValue();
            // The store is picked at each call. One given in the settings is held by plain
            // pointer, so it must outlive this handler.
            rt::Prefs& prefs = settings->prefs ? *settings->prefs : rt::Prefs::Instance();
            return JavaValue(DesktopInstallationId(prefs));
        });
}

void RegisterAppUpdate(rt::java::DesktopJavaBackend& backend) {
    const char* cls = "cn.vexa.game.android.appupdate.AppUpdatePlugin";
    auto plugin = Object(cls);
    Native(plugin)
        .Define("init",
                [](const JavaArgs&) {
                    rt::Log::Info("AppUpdatePlugin: the desktop build updates with its package");
                    return JavaValue();
                })
        .Define("checkUpdate", [](const JavaArgs&) {
            rt::Log::Info("AppUpdatePlugin: no in-app update on the desktop");
            return JavaValue();
        });
    backend.RegisterStatic(cls, "GetInstance", [plugin](const JavaArgs&) { return plugin; });
}

void RegisterApplication(rt::java::DesktopJavaBackend& backend) {
    backend.RegisterStatic("cn.vexa.game.android.MyApplication", "setStateListener",
                           [](const JavaArgs& args) {
                               auto listener = Arg<JavaObjectPtr>(args, 0, "setStateListener");
                               // There is one slot: a later registration replaces the earlier
                               // listener.
                               ForegroundState& state = Foreground();
                               std::lock_guard lock(state.mutex);
                               state.listener = std::move(listener);
                               return JavaValue();
                           });
}

}  // namespace

std::string DesktopInstallationId(rt::Prefs& prefs) {
    std::string id = prefs.GetString(kInstallationIdKey);
    // An empty stored value counts as no id, so the first call makes and stores one and later
    // calls read it back.
    if (id.empty()) {
        id = VexaGames::Utils::Guid::NewGuid().ToString();
        prefs.SetString(kInstallationIdKey, id);
    }
    return id;
}

// Has to run before RegisterDesktopPlugins, which asks for the id and so creates a random one;
// after that this call changes nothing.
void SetDesktopInstallationId(rt::Prefs& prefs, const std::string& id) {
    if (prefs.GetString(kInstallationIdKey).empty()) prefs.SetString(kInstallationIdKey, id);
}

DesktopDevice DesktopDevice::OfThisMachine() {
    DesktopDevice d;
    // A variable that is set but empty is passed over like an unset one: with LC_ALL empty,
    // LC_MESSAGES unset and LANG "de_DE.UTF-8", the locale is "de_DE.UTF-8".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            d.locale = value;
            break;
        }
    struct utsname info {};
    // If uname fails, the defaults stay: "Linux" as the system, with release and machine empty.
    if (::uname(&info) == 0) {
        d.sysname = info.sysname;
        d.release = info.release;
        d.machine = info.machine;
    }
    return d;
}

void RegisterDesktopPlugins(rt::java::DesktopJavaBackend& backend, DesktopPluginSettings settings) {
    auto shared = std::make_shared<const DesktopPluginSettings>(std::move(settings));
    const Uname uname = shared->device ? *shared->device : DesktopDevice::OfThisMachine();
    // An explicit language wins even over the locale of a recorded device; otherwise that device's
    // locale decides, so a replay does not depend on the environment it runs in.
    const DesktopLocale locale = shared->lang.empty() ? DesktopLocale::FromPosix(uname.locale)
                                                      : DesktopLocale::FromAppLanguage(shared->lang);

    RegisterGamePlugin(backend, shared, locale, uname);
    RegisterWebViewPlugin(backend, shared);
    RegisterDevice(backend, shared);
    RegisterAppUpdate(backend);
    RegisterApplication(backend);

    rt::Prefs& prefs = shared->prefs ? *shared->prefs : rt::Prefs::Instance();
    VexaGames::Utils::PlatformFacts facts;
    facts.identifier = shared->packageName;
    facts.version = shared->appVersion;
    // Reads like "Linux 6.1.0 x86_64"; if uname gave nothing, the separating spaces remain.
    facts.operatingSystem = uname.sysname + " " + uname.release + " " + uname.machine;
    facts.deviceModel = "Desktop " + uname.machine;
    // Like a phone's device id, a digest of the installation's own id: stable for this
    // install, unrelated to the hardware.
    facts.deviceUniqueIdentifier =
        VexaGames::Utils::GameUtils::MD5Encrypt(DesktopInstallationId(prefs)).value_or("");
    facts.persistentDataPath = shared->dataDir;
    facts.systemLanguage = locale.systemLanguage;
    // Set as the last step, when the facts are complete, so a reader gets no half-filled record
    // from this call.
    VexaGames::Utils::PlatformInfo::Set(std::move(facts));
}

void NotifyDesktopForeground() {
    JavaObjectPtr listener;
    {
        // Copied under the lock and called outside it: an onForeground that registers a new
        // listener would otherwise wait for this mutex while this thread waits in join, and
        // neither would go on. The copy also keeps the listener alive if it is replaced meanwhile.
        ForegroundState& state = Foreground();
        std::lock_guard lock(state.mutex);
        listener = state.listener;
    }
    if (!listener) return;
    // A thread of its own, joined: a pool's worker could be busy with a report for seconds.
    std::thread([listener] {
        // An exception leaving a thread's function ends the process, so a failing listener is
        // logged here and the frame goes on.
        try {
            listener->CallMethod("onForeground", {});
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("onForeground: ") + e.what());
        }
    }).join();
}

}  // namespace brimo
