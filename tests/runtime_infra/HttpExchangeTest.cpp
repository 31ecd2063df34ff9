/*
 * Runs coroutines that await HTTP exchanges inside an engine and checks in which frame each answer
 * reaches them, on a simulated and on a real clock. The fixture owns a loopback peer and an
 * outcome record; a test builds its own engine, adds the HTTP system, starts the fetch routine on
 * a component and steps the frames by hand. The routine writes each answer and its frame number
 * into the outcome, which the test reads afterwards. The peer's held path keeps an exchange in
 * flight until the test releases it or the request's own limit ends it. The last test sends
 * through the shared client instead of a routine.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/net/HttpSystem.h"

namespace {

using Delivery = rt::HttpSystem::Delivery;

// An empty component, there only because a routine needs a host; destroying its object is how one
// test ends the wait.
struct Host : rt::Component {};

// A loopback peer: "/doc" answers after a short pause (longer than a flat-out frame), "/hold"
// only once released.
class Peer {
  public:
    Peer() {
        server_.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            res.set_content("{}", "text/plain");
        });
        server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The predicate also covers a release that came before the request, which then returns
            // at once. The ten seconds bound a handler that nobody releases.
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            res.set_content("held", "text/plain");
        });
        server_.set_keep_alive_max_count(1);  // lets stop() return at once
        // Bound before the thread starts, so the port is known to Url() as soon as the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Peer() {
        // Must come first: a handler still waiting in "/hold" would keep the server thread busy,
        // and join() would wait for it.
        Release();
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // Never set back, so after one Release() every later "/hold" is answered at once.
    bool released_ = false;
};

struct Outcome {
    // Differs from an empty body, so a test can tell that no answer was delivered at all.
    std::string body = "untouched";
    long status = 0;
    std::string error;
    std::vector<std::int64_t> deliveredInFrames;
};

// The requests come by value because the coroutine outlives the call: they live in its frame, and
// the loop's references stay good across each suspension. The outcome is only referenced and has
// to outlive the routine. Requests go one after another; body, status and error keep the last
// answer, while the frame numbers add up.
rt::Routine Fetch(std::vector<rt::HttpRequest> requests, Outcome& out) {
    for (auto& request : requests) {
        rt::HttpResponse r = co_await rt::HttpExchange{std::move(request)};
        out.deliveredInFrames.push_back(rt::Time::frameNumber());
        out.body = r.body;
        out.status = r.status;
        out.error = r.error;
    }
}

class HttpExchangeTest : public ::testing::Test {
  protected:
    rt::RoutineHandle Start(rt::Engine& engine, std::vector<rt::HttpRequest> requests) {
        auto* host = engine.scene().CreateObject("H")->AddComponent<Host>();
        return host->StartRoutine(Fetch(std::move(requests), outcome));
    }

    // Fixture members outlive the engine, which each test holds as a local, so the routine's
    // reference to the outcome stays valid.
    Peer peer;
    Outcome outcome;
};

TEST_F(HttpExchangeTest, HeadlessAnExchangeIsDeliveredInTheFrameAfterItStarted) {
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(0.1));
    engine.AddSystem(std::make_unique<rt::HttpSystem>());
    // The first starts before frame 1, the second in frame 1 when the routine goes on.
    auto handle = Start(
        engine, {rt::HttpRequest::Get(peer.Url("/doc")), rt::HttpRequest::Get(peer.Url("/doc"))});
    // Frame 1 delivers the first answer and resumes the routine, which records 1 and sends again;
    // frame 2 delivers the second. If frames did not wait for the peer's 40 ms pause, both would
    // be over before any answer came.
    engine.RunFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(outcome.deliveredInFrames, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, "{}");
}

TEST_F(HttpExchangeTest, HeadlessTheWaitEndsWithTheExchangesOwnTimeOut) {
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(0.1));
    engine.AddSystem(std::make_unique<rt::HttpSystem>());
    rt::HttpRequest held = rt::HttpRequest::Get(peer.Url("/hold"));
    held.timeout = 0.3;
    Start(engine, {held});
    // The one frame has to wait out the request's limit, so the error is still recorded in frame
    // 1.
    engine.Frame();
    EXPECT_EQ(outcome.deliveredInFrames, std::vector<std::int64_t>{1});
    EXPECT_NE(outcome.error.find("timed out"), std::string::npos) << outcome.error;
}

TEST_F(HttpExchangeTest, OnTheRealClockFramesGoOnWhileAnExchangeIsInFlight) {
    rt::Engine engine(std::make_unique<rt::RealClock>());
    engine.AddSystem(std::make_unique<rt::HttpSystem>());
    auto handle = Start(engine, {rt::HttpRequest::Get(peer.Url("/hold"))});
    engine.RunFrames(3);
    EXPECT_TRUE(handle.IsRunning()) << "the frames did not wait for the peer";
    peer.Release();
    // How many frames the answer takes is open on a real clock. The bound turns a lost answer into
    // a failed body check instead of a hang.
    for (int i = 0; i < 5000 && handle.IsRunning(); ++i) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(outcome.body, "held");
}

TEST_F(HttpExchangeTest, HostDestroyedWhileWaitingCancelsTheExchange) {
    // The clock is simulated in both rounds, so the mode comes from the constructor argument. The
    // peer is not released, so no round can finish its exchange by an answer.
    for (Delivery delivery : {Delivery::Lockstep, Delivery::Asynchronous}) {
        SCOPED_TRACE(delivery == Delivery::Lockstep ? "lockstep" : "asynchronous");
        rt::Engine engine(std::make_unique<rt::SimulatedClock>(0.1));
        engine.AddSystem(std::make_unique<rt::HttpSystem>(delivery));
        auto handle = Start(engine, {rt::HttpRequest::Get(peer.Url("/hold"))});
        // At once, so the lockstep has no exchange left to wait for.
        engine.scene().DestroyAtOnce(engine.scene().FindRoot("H"));
        engine.Frame();
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_EQ(outcome.body, "untouched");
        // Without lockstep the frame does not wait for the worker, which may not have dropped the
        // transfer yet.
        if (delivery == Delivery::Lockstep) {
            EXPECT_EQ(engine.http()->client().Active(), 0u);
        }
    }
}

TEST_F(HttpExchangeTest, ARunsExchangesNeverReachALaterRun) {
    bool called = false;
    {
        rt::Engine first(std::make_unique<rt::SimulatedClock>(0.1));
        first.AddSystem(std::make_unique<rt::HttpSystem>());
        rt::Http::Instance().Send(rt::HttpRequest::Get(peer.Url("/hold")),
                                  [&](const rt::HttpResponse&) { called = true; });
    }
    // The peer answers only after the first engine is gone, so the exchange was still in flight at
    // that point. The frames below give a stray completion three chances to show up.
    peer.Release();
    rt::Engine second(std::make_unique<rt::SimulatedClock>(0.1));
    second.AddSystem(std::make_unique<rt::HttpSystem>());
    second.RunFrames(3);
    EXPECT_FALSE(called);
}

}  // namespace
