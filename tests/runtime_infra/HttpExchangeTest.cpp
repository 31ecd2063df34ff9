#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "runtime/app/Engine.h"
#include "runtime/net/HttpSystem.h"

namespace {

struct Host : rt::Component {};

rt::Routine Fetch(std::string url, std::string& body, long& status) {
    rt::HttpResponse r = co_await rt::HttpExchange{rt::HttpRequest::Get(url)};
    body = r.body;
    status = r.status;
}

TEST(HttpExchangeTest, RoutineContinuesWithTheAnswerDeliveredAtFrameStart) {
    httplib::Server server;
    server.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "text/plain");
    });
    server.set_keep_alive_max_count(1);  // lets stop() return at once
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });

    rt::Engine engine(std::make_unique<rt::SimulatedClock>(0.1));
    engine.AddSystem(std::make_unique<rt::HttpSystem>());
    auto* host = engine.scene().CreateObject("H")->AddComponent<Host>();
    std::string body;
    long status = 0;
    auto handle = host->StartRoutine(
        Fetch("http://127.0.0.1:" + std::to_string(port) + "/doc", body, status));
    for (int i = 0; i < 5000 && handle.IsRunning(); ++i) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "{}");
    server.stop();
    thread.join();
}

TEST(HttpExchangeTest, HostDestroyedWhileWaitingCancelsTheExchange) {
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(0.1));
    engine.AddSystem(std::make_unique<rt::HttpSystem>());
    auto* host = engine.scene().CreateObject("H")->AddComponent<Host>();
    std::string body = "untouched";
    long status = 0;
    // A non-routable address: the exchange stays in flight until cancelled.
    auto handle = host->StartRoutine(Fetch("http://10.255.255.1:9/never", body, status));
    engine.scene().Destroy(&host->object());
    engine.Frame();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(body, "untouched");
}

}  // namespace
