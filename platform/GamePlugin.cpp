/*
 * Forwards calls to Java objects: the instances of two plugin classes, the current activity and
 * Android's own classes. The getters for identifiers and device facts catch std::exception, log it
 * and return a fall-back, while the UI, unit conversion and context calls let failures through. No
 * Java object is kept here, so each call asks the bridge again. The one piece of state is the
 * native tips switch, which must be installed before ShowTips can show anything.
 */
#include "platform/GamePlugin.h"

#include <exception>
#include <mutex>

#include "platform/PlatformInfo.h"
#include "runtime/app/Screen.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/log/Log.h"

namespace VexaGames::Utils {

using rt::java::JavaClass;
using rt::java::JavaObjectPtr;

namespace {

JavaObjectPtr Plugin(const char* className) {
    return JavaClass(className).GetInstance();
}

std::mutex& SwitchMutex() {
    static std::mutex m;
    return m;
}

// A function-local static, so it exists on first use, even from another file's static initialiser.
// Read and write it only while holding SwitchMutex.
std::function<bool()>& TipsSwitch() {
    static std::function<bool()> on;
    return on;
}

bool NativeTipsOn() {
    std::function<bool()> on;
    {
        // The lock covers just the copy. The function runs after it is released, so it may call
        // SetNativeTipsSwitch without deadlocking on this non-recursive mutex.
        std::lock_guard lock(SwitchMutex());
        on = TipsSwitch();
    }
    // An empty function counts as off; calling it would throw std::bad_function_call.
    return on && on();
}

JavaObjectPtr ContentResolver() {
    return rt::java::CurrentActivity()->Call<JavaObjectPtr>("getContentResolver");
}

}  // namespace

std::string GamePlugin::getAndroidMetaData(const std::string& key) {
    try {
        return JavaClass(kGamePluginClass).CallStatic<std::string>("getAndroidMetaData", key);
    } catch (const std::exception& e) {
        rt::Log::Error(e.what());
        return "";
    }
}

std::string GamePlugin::GetLanguage() {
    try {
        auto value = Plugin(kGamePluginClass)->Call<std::string>("GetLanguage");
        rt::Log::Info("language===" + value);
        return value;
    } catch (const std::exception& e) {
        rt::Log::Info(std::string("GetLanguage Error") + e.what());
        return "";
    }
}

std::string GamePlugin::GetOSVersion() {
    try {
        auto value = Plugin(kGamePluginClass)->Call<std::string>("GetOSVersion");
        rt::Log::Info("OSVersion===" + value);
        return value;
    } catch (const std::exception& e) {
        rt::Log::Info(std::string("GetOSVersion Error") + e.what());
        return PlatformInfo::Get().operatingSystem;
    }
}

std::string GamePlugin::GetCountry() {
    try {
        auto value = Plugin(kGamePluginClass)->Call<std::string>("GetCountry");
        rt::Log::Info("Country===" + value);
        return value;
    } catch (const std::exception& e) {
        rt::Log::Info(std::string("GetCountry Error") + e.what());
        return "";
    }
}

void GamePlugin::ShowTips(const std::string& s, int type) {
    // Tested before the plugin is fetched, so nothing on the Java side is touched while tips are
    // off.
    if (!NativeTipsOn()) return;
    Plugin(kGamePluginClass)->Call("ShowTips", s, type);
}

int GamePlugin::Dp2Px(int dp) {
    return Plugin(kGamePluginClass)->Call<int>("Dp2Px", dp);
}

int GamePlugin::Px2Dp(int px) {
    return Plugin(kGamePluginClass)->Call<int>("Px2Dp", px);
}

void GamePlugin::showCommentPrompt() {
    Plugin(kWebViewPluginClass)->Call("ShowComment");
}

void GamePlugin::openWebView(const std::string& url, const std::string& title) {
    Plugin(kWebViewPluginClass)->Call("openWebView", url, title);
}

std::string GamePlugin::GetAndroidID() {
    try {
        // The "$" is Java's binary name for a nested class: Secure inside Settings.
        auto value = JavaClass("android.provider.Settings$Secure")
                         .CallStatic<std::string>("getString", ContentResolver(), "android_id");
        rt::Log::Info(value);
        return value;
    } catch (const std::exception& e) {
        rt::Log::Error(e.what());
        return "";
    }
}

std::string GamePlugin::GetIMEI() {
    try {
        auto telephony = getApplicationContext()->Call<JavaObjectPtr>("getSystemService", "phone");
        // Turns a null service into an exception, instead of a call through a null pointer on the
        // next line.
        if (!telephony) throw rt::java::JavaException("java.lang.NullPointerException: no phone");
        auto value = telephony->Call<std::string>("getDeviceId");
        rt::Log::Info(value);
        return value;
    } catch (const std::exception& e) {
        rt::Log::Error(e.what());
        return "";
    }
}

std::string GamePlugin::GetOAID() {
    try {
        auto value = rt::java::CurrentActivity()->Call<std::string>("GetOAID");
        rt::Log::Info(value);
        return value;
    } catch (const std::exception& e) {
        rt::Log::Error(e.what());
        return "";
    }
}

JavaObjectPtr GamePlugin::getApplicationContext() {
    auto context = rt::java::CurrentActivity()->Call<JavaObjectPtr>("getApplicationContext");
    // Throws rather than returning null, so GetIMEI can use the result without a check.
    if (!context)
        throw rt::java::JavaException("java.lang.NullPointerException: no application context");
    return context;
}

float GamePlugin::screenBoundsWidth() {
    return static_cast<float>(rt::Screen::width());
}

float GamePlugin::screenBoundsHeight() {
    return static_cast<float>(rt::Screen::height());
}

void GamePlugin::SetNativeTipsSwitch(std::function<bool()> nativeTipsOn) {
    // Pairs with the copy in NativeTipsOn: a ShowTips call that has already copied the old
    // function still runs it.
    std::lock_guard lock(SwitchMutex());
    TipsSwitch() = std::move(nativeTipsOn);
}

}  // namespace VexaGames::Utils
