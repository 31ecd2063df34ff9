/*
 * Builds and dismantles the simulated device on which network tests run. Setting up first saves
 * the process-wide asset root and platform facts, then swaps in a temporary store, a written
 * configuration and fixed facts, and finally installs a Java backend whose lambdas answer the
 * identifier calls. Tearing down drops or restores that shared state, so later tests in the same
 * process do not inherit it.
 */
#include "tests/net/NetFixture.h"

#include <fstream>

#include "config/AppConfig.h"
#include "platform/PlatformInfo.h"
#include "runtime/assets/Assets.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/json/Record.h"
#include "runtime/storage/Prefs.h"

namespace brimo::test {

using rt::java::DesktopJavaBackend;
using rt::java::JavaArgs;
using rt::java::JavaValue;
using rt::java::NativeJavaObject;

void NetFixture::SetUp() {
    // Both values must be read before they are replaced below, because TearDown restores them from
    // these copies.
    assetsRoot_ = rt::Assets::Root();
    facts_ = VexaGames::Utils::PlatformInfo::Get();
    rt::Prefs::Init(dir_ / "prefs.db");

    std::filesystem::create_directories(dir_ / "assets/Configs");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the configuration can be read.
    std::ofstream(dir_ / "assets/Configs/AppConfig.json")
        << R"({"applicationID":"com.vexa.brimo","channelID":")" << kChannel << R"("})";
    rt::Assets::SetRoot(dir_ / "assets");
    // Comes after the root has moved, so a configuration loaded earlier does not outlive the
    // change.
    VexaGames::BuildTools::Config::AppConfig::ResetInstance();

    VexaGames::Utils::PlatformFacts facts;
    facts.identifier = kPackage;
    facts.version = kVersion;
    facts.deviceUniqueIdentifier = "platform-udid";
    facts.persistentDataPath = dir_.path();
    VexaGames::Utils::PlatformInfo::Set(facts);


    auto resolver = std::make_shared<NativeJavaObject>("android.content.ContentResolver");
    auto telephony = std::make_shared<NativeJavaObject>("android.telephony.TelephonyManager");
    telephony->Define("getDeviceId", [](const JavaArgs&) { return JavaValue(kImei); });
    auto context = std::make_shared<NativeJavaObject>("android.content.Context");
    // Only "phone" yields a service; other names yield a Java null. The captured shared pointer
    // keeps the telephony object alive for as long as this lambda exists.
    context->Define("getSystemService", [telephony](const JavaArgs& args) {
        return rt::java::Arg<std::string>(args, 0, "getSystemService") == "phone"
                   ? JavaValue(telephony)
                   : JavaValue(nullptr);
    });
    auto activity = std::make_shared<NativeJavaObject>(std::string(rt::java::ActivityClass()));
    activity->Define("getContentResolver", [resolver](const JavaArgs&) { return resolver; });
    activity->Define("getApplicationContext", [context](const JavaArgs&) { return context; });
    activity->Define("GetOAID", [](const JavaArgs&) { return JavaValue(kOaid); });

    auto backend = std::make_shared<DesktopJavaBackend>();
    backend->RegisterStaticField(std::string(rt::java::ActivityClass()),
                                 std::string(rt::java::kActivityField),
                                 [activity] { return JavaValue(activity); });
    backend->RegisterStatic(
        "android.provider.Settings$Secure", "getString", [](const JavaArgs& args) {
            // The setting's name is argument 1, since Android passes the content resolver as
            // argument 0.
            return rt::java::Arg<std::string>(args, 1, "getString") == "android_id"
                       ? JavaValue(kAndroidId)
                       : JavaValue(nullptr);
        });
    // No manifest channel: the build configuration's channel is the one reported.
    backend->RegisterStatic("cn.vexa.plugin.GamePlugin", "getAndroidMetaData",
                            [](const JavaArgs&) { return JavaValue(""); });
    rt::java::JavaBridge::SetBackend(backend);
}

void NetFixture::TearDown() {
    rt::java::JavaBridge::SetBackend(nullptr);
    // Without this, the configuration with the test channel could leak into a later test.
    VexaGames::BuildTools::Config::AppConfig::ResetInstance();
    // Closes the file before its directory goes; the next test opens its own.
    rt::Prefs::Instance() = rt::Prefs();
    rt::Assets::SetRoot(assetsRoot_);
    VexaGames::Utils::PlatformInfo::Set(facts_);
}

void NetFixture::RemoveJavaSide() {
    rt::java::JavaBridge::SetBackend(nullptr);
}

std::vector<std::string> Keys(const rt::json::Json& object) {
    std::vector<std::string> keys;
    // Keeps the object's own iteration order, so callers can compare the order of keys as well as
    // their names. An empty object gives an empty list.
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace brimo::test
