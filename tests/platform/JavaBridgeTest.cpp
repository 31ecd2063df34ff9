/*
 * Drives the Java bridge without a phone: a test backend maps class and method names to lambdas,
 * JavaClass calls reach them by name, and objects returned or passed across are called by method
 * name too. Messages go the other way, from a Java thread to a named scene object, and wait until
 * Engine::Frame delivers them. The message queue and the backend are process-wide, so the tests
 * reset or scope them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/app/Engine.h"
#include "runtime/java/JavaMessages.h"
#include "runtime/java/JavaProxy.h"
#include "tests/platform/PlatformTestSupport.h"

namespace {

using rt::java::JavaArgs;
using rt::java::JavaClass;
using rt::java::JavaException;
using rt::java::JavaObjectPtr;
using rt::java::JavaValue;
using rt::java::NativeJavaObject;

TEST(JavaBridgeTest, StaticAndInstanceCallsReachTheRegisteredImplementation) {
    brimo::test::BridgeScope bridge;
    auto obj = std::make_shared<NativeJavaObject>("cn.example.Plugin");
    obj->Define("Add",
                [](const JavaArgs& a) { return JavaValue(a[0].As<int>() + a[1].As<int>()); });
    // The lambda holds its own shared pointer, so the plugin object lives as long as the
    // registration does.
    bridge.backend->RegisterStatic("cn.example.Plugin", "getInstance",
                                   [obj](const JavaArgs&) { return obj; });
    bridge.backend->RegisterStatic("cn.example.Plugin", "Echo",
                                   [](const JavaArgs& a) { return a.at(0); });

    JavaClass cls("cn.example.Plugin");
    EXPECT_EQ(cls.CallStatic<std::string>("Echo", "多少钱"), "多少钱");
    // GetInstance runs the "getInstance" registration above, then "Add" is looked up on the
    // returned object with 2 and 3 as a[0] and a[1].
    EXPECT_EQ(cls.GetInstance()->Call<int>("Add", 2, 3), 5);
    // Java's widening: an int result read as long, a null String as "".
    EXPECT_EQ(cls.CallStatic<std::int64_t>("Echo", 7), 7);
    EXPECT_EQ(cls.CallStatic<std::string>("Echo", nullptr), "");
}

TEST(JavaBridgeTest, WhatAPhoneWithoutThePluginWouldThrow) {
    brimo::test::BridgeScope bridge;
    bridge.backend->RegisterStatic("cn.example.Plugin", "Echo",
                                   [](const JavaArgs& a) { return a.at(0); });
    // A default-constructed JavaValue is a Java null, which is what GetInstance has to reject.
    bridge.backend->RegisterStatic("cn.example.Plugin", "getInstance",
                                   [](const JavaArgs&) { return JavaValue(); });
    // A plain C++ exception thrown by an implementation must reach the caller as a JavaException
    // that keeps its text.
    bridge.backend->RegisterStatic("cn.example.Plugin", "Fails", [](const JavaArgs&) -> JavaValue {
        throw std::runtime_error("boom");
    });
    JavaClass cls("cn.example.Plugin");
    struct Case {
        const char* what;
        std::function<void()> call;
        // Searched for as a substring of what(), so the rest of the message may vary.
        const char* message;
    } cases[] = {
        {"missing class", [] { JavaClass("cn.missing.X").CallStatic("f"); },
         "ClassNotFoundException"},
        {"missing method", [&] { cls.CallStatic("nope"); }, "NoSuchMethodError"},
        {"wrong result kind", [&] { cls.CallStatic<int>("Echo", "text"); }, "ClassCastException"},
        {"null instance", [&] { cls.GetInstance(); }, "NullPointerException"},
        {"implementation failure", [&] { cls.CallStatic("Fails"); }, "boom"},
        {"missing field", [&] { cls.GetStatic<int>("field"); }, "NoSuchFieldError"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // ADD_FAILURE does not leave the loop, so one silent case does not hide the ones after
            // it.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const JavaException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // The backend goes last because the table above needs it. cls was built while it was present,
    // so this shows the backend is consulted at the time of the call.
    rt::java::JavaBridge::SetBackend(nullptr);
    EXPECT_THROW(cls.CallStatic("Echo", 1), JavaException) << "no backend at all";
}

struct Listener : rt::java::JavaProxy {
    // Atomic because "onEvent" runs on another thread than the one that reads the count.
    std::atomic<int> calls{0};
    Listener() : JavaProxy("cn.example.Listener") {
        On("onEvent", [this] { ++calls; });
        On("sum", [](const JavaArgs& a) { return JavaValue(a[0].As<int>() + a[1].As<int>()); });
    }
};

TEST(JavaBridgeTest, ProxiesAreCalledBackByNameFromJavaThreads) {
    brimo::test::BridgeScope bridge;
    JavaObjectPtr stored;
    bridge.backend->RegisterStatic("cn.example.Bus", "setListener", [&](const JavaArgs& a) {
        stored = a.at(0).As<JavaObjectPtr>();
        return JavaValue();
    });
    auto listener = std::make_shared<Listener>();
    JavaClass("cn.example.Bus").CallStatic("setListener", listener);
    // Compares pointers: the proxy must come back as the same object, not as a wrapper around it.
    ASSERT_EQ(stored, listener);
    EXPECT_EQ(stored->ClassName(), "cn.example.Listener");

    std::thread java([&] { stored->CallMethod("onEvent", {}); });
    java.join();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(stored->Call<int>("sum", 4, 5), 9);
    // A name with no On handler throws instead of being ignored.
    EXPECT_THROW(stored->Call("onOther"), JavaException);
}

struct Receiver : rt::Component {
    std::vector<std::string> got;
    void OnCreate() override {
        rt::java::JavaMessages::Register(*this, "OnAdLoaded",
                                         [this](const std::string& arg) { got.push_back(arg); });
    }
};

TEST(JavaMessagesTest, MessagesReachTheNamedObjectOnTheMainThreadInOrder) {
    rt::java::JavaMessages::Reset();
    brimo::test::LogLines log;
    rt::Engine engine;
    engine.AddSystem(std::make_unique<rt::java::JavaMessageSystem>());
    // Both objects register the same method name, so the empty list in the second shows that
    // routing goes by object name.
    auto* receiver = engine.scene().CreateObject("MaxSdkCallbacks")->AddComponent<Receiver>();
    auto* other = engine.scene().CreateObject("Other")->AddComponent<Receiver>();

    std::thread java([] {
        rt::java::JavaMessages::Send("MaxSdkCallbacks", "OnAdLoaded", "first");
        rt::java::JavaMessages::Send("MaxSdkCallbacks", "OnAdLoaded", "second");
        rt::java::JavaMessages::Send("Nobody", "OnAdLoaded", "x");
        rt::java::JavaMessages::Send("MaxSdkCallbacks", "OnUnknown", "y");
    });
    java.join();
    // The sender has already been joined, so an empty list means the messages are waiting, not
    // that they are late.
    EXPECT_TRUE(receiver->got.empty()) << "nothing is delivered off the frame loop";
    engine.Frame();
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(other->got.empty());
    EXPECT_TRUE(log.Has(rt::LogType::Warning, "SendMessage: object Nobody not found!"));
    EXPECT_TRUE(log.Has(rt::LogType::Warning, "SendMessage OnUnknown has no receiver!"));

    // A destroyed receiver no longer takes messages.
    engine.scene().Destroy(&receiver->object());
    // A whole frame passes before the late message is sent, so this covers an object that is
    // already gone, not one destroyed with messages still queued.
    engine.Frame();
    rt::java::JavaMessages::Send("MaxSdkCallbacks", "OnAdLoaded", "late");
    engine.Frame();
    EXPECT_TRUE(log.Has(rt::LogType::Warning, "SendMessage: object MaxSdkCallbacks not found!"));
    rt::java::JavaMessages::Reset();
}

}  // namespace
