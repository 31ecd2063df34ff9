/*
 * Stands in for three Java analytics classes by writing each call to a shared journal, as an entry
 * with a source name, a method name and a JSON object of arguments. Two of the classes are served
 * by static methods alone; the third hands out an instance that carries its own methods. Each
 * registered function holds a shared pointer to the journal, so the journal lives at least as long
 * as the registrations.
 */
#include "desktop/plugins/AnalyticsPlugins.h"

#include "desktop/AnalyticsJournal.h"
#include "runtime/java/DesktopJavaBackend.h"

namespace brimo {

using rt::java::Arg;
using rt::java::JavaArgs;
using rt::java::JavaObjectPtr;
using rt::java::JavaValue;
using Json = AnalyticsJournal::Json;

namespace {

// Objects such as the activity can't be written as JSON, so the journal gets their class name; a
// null object becomes the text "null" and the entry is still written.
std::string ClassOf(const JavaArgs& args, std::size_t index, const char* method) {
    JavaObjectPtr object = Arg<JavaObjectPtr>(args, index, method);
    return object ? object->ClassName() : "null";
}

}  // namespace

void RegisterAnalyticsPlugins(rt::java::DesktopJavaBackend& backend,
                              std::shared_ptr<AnalyticsJournal> journal) {
    const std::string thinkingData = "cn.vexa.plugin.ThinkingDataPlugin";
    // The app id passes through Masked before it enters the journal.
    backend.RegisterStatic(thinkingData, "init", [journal](const JavaArgs& a) {
        journal->Write("ThinkingData", "init",
                       {{"activity", ClassOf(a, 0, "init")},
                        {"appId", AnalyticsJournal::Masked(Arg<std::string>(a, 1, "init"))},
                        {"serverUrl", Arg<std::string>(a, 2, "init")},
                        {"userId", Arg<std::string>(a, 3, "init")}});
        return JavaValue();
    });
    // The properties arrive as one string argument and pass through Embedded before they are
    // placed in the entry.
    backend.RegisterStatic(thinkingData, "track", [journal](const JavaArgs& a) {
        journal->Write(
            "ThinkingData", "track",
            {{"eventName", Arg<std::string>(a, 0, "track")},
             {"properties", AnalyticsJournal::Embedded(Arg<std::string>(a, 1, "track"))}});
        return JavaValue();
    });
    backend.RegisterStatic(thinkingData, "userSet", [journal](const JavaArgs& a) {
        journal->Write(
            "ThinkingData", "userSet",
            {{"properties", AnalyticsJournal::Embedded(Arg<std::string>(a, 0, "userSet"))}});
        return JavaValue();
    });

    const std::string ah = "cn.vexa.vexalib.AHPlugin";
    // "init" and "getAHParams" are instance methods here, so they are defined on this object
    // instead of being registered as statics. The "getInstance" lambda keeps it alive and returns
    // the same object on each call.
    auto plugin = std::make_shared<rt::java::NativeJavaObject>(ah);
    plugin->Define("init", [journal](const JavaArgs&) {
        journal->Write("AHPlugin", "init", Json::object());
        return JavaValue();
    });
    plugin->Define("getAHParams", [journal](const JavaArgs&) {
        journal->Write("AHPlugin", "getAHParams", Json::object());
        // The explicit string makes this an empty text, distinct from the default JavaValue that
        // the methods without a result return.
        return JavaValue(std::string());
    });
    backend.RegisterStatic(ah, "getInstance",
                           [plugin](const JavaArgs&) { return JavaValue(plugin); });

    const std::string firebase = "cn.vexa.plugin.FirebasePlugin";
    backend.RegisterStatic(firebase, "init", [journal](const JavaArgs& a) {
        journal->Write("Firebase", "init", {{"activity", ClassOf(a, 0, "init")}});
        return JavaValue();
    });
    backend.RegisterStatic(firebase, "setUserProperty", [journal](const JavaArgs& a) {
        journal->Write("Firebase", "setUserProperty",
                       {{"property", Arg<std::string>(a, 0, "setUserProperty")},
                        {"value", Arg<std::string>(a, 1, "setUserProperty")}});
        return JavaValue();
    });
    // Has the same shape as "track" above, but the journal key is "parameters" instead of
    // "properties".
    backend.RegisterStatic(firebase, "logEvent", [journal](const JavaArgs& a) {
        journal->Write(
            "Firebase", "logEvent",
            {{"eventName", Arg<std::string>(a, 0, "logEvent")},
             {"parameters", AnalyticsJournal::Embedded(Arg<std::string>(a, 1, "logEvent"))}});
        return JavaValue();
    });
}

}  // namespace brimo
