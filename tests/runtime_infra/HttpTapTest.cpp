// The seams a recording and its replay use: a tap sees every exchange of a client as it is
// delivered; a stand-in answers in the frames it says, and nothing reaches the network.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/net/HttpSystem.h"

namespace {

struct Owner : rt::Component {};

// A loopback peer that counts what reaches it.
class CountingPeer {
  public:
    CountingPeer() {
        server_.Get("/doc", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("live", "text/plain");
        });
        // One request per connection, so no idle kept-alive connection delays stop() in the
        // destructor.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CountingPeer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/doc"; }
    // Atomic because the server's threads count while the test's thread reads.
    std::atomic<int> hits{0};

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Kept apart from the tap, which the client holds through a shared pointer, so the test can read
// the record directly.
struct Seen {
    std::vector<std::string> sent;
    std::vector<std::pair<std::uint64_t, std::int64_t>> delivered;  // serial, frame
    std::vector<long> blocking;
};

// The two methods that lock can run on different threads, as the blocking request below is made
// from a thread of its own. Delivered() is the only method that writes its list.
class RecordingTap : public rt::HttpTap {
  public:
    explicit RecordingTap(Seen& seen) : seen_(seen) {}
    void Sent(std::uint64_t serial, const rt::HttpRequest& r) override {
        std::lock_guard lock(mutex_);
        seen_.sent.push_back(std::to_string(serial) + " " + r.url);
    }
    void Delivered(std::uint64_t serial, const rt::HttpResponse&, std::optional<bool>) override {
        seen_.delivered.emplace_back(serial, rt::Time::state().frame);
    }
    void AnsweredBlocking(const rt::HttpRequest&, const rt::HttpResponse& r) override {
        std::lock_guard lock(mutex_);
        seen_.blocking.push_back(r.status);
    }

  private:
    // Only a reference: the record must outlive every call the client makes to this tap.
    Seen& seen_;
    std::mutex mutex_;
};

// Answers exchange n in frame n + 2, as a recording would say.
class TwoFramesLater : public rt::HttpStandIn {
  public:
    void Sent(std::uint64_t serial, const rt::HttpRequest&) override { sent.push_back(serial); }
    // Serial 1 is due in frame 3, serial 2 in frame 4, serial 3 in frame 5. Serials stay in the
    // list after their answer, but each matches a single frame number, so it is due in that frame
    // alone.
    std::vector<Answer> Due() override {
        std::vector<Answer> due;
        for (std::uint64_t s : sent)
            if (static_cast<std::int64_t>(s) + 2 == rt::Time::state().frame) {
                Answer a;
                a.serial = s;
                a.response.status = 200;
                a.response.body = "recorded " + std::to_string(s);
                a.reached = s != 2;  // the second tells of a network that failed
                due.push_back(a);
            }
        return due;
    }
    rt::HttpResponse AnswerBlocking(const rt::HttpRequest&) override {
        rt::HttpResponse r;
        // Neither the live peer nor the recorded answers use 204, so the status shows who
        // answered.
        r.status = 204;
        return r;
    }
    std::vector<std::uint64_t> sent;
};

TEST(HttpTapTest, ATapSeesEachExchangeSentAndDeliveredAndEachBlockingAnswer) {
    CountingPeer peer;
    rt::Engine engine;  // simulated clock: lockstep delivery
    auto& http = engine.AddSystem(std::make_unique<rt::HttpSystem>());
    Seen seen;
    http.client().SetTap(std::make_shared<RecordingTap>(seen));
    std::int64_t resumedIn = 0;
    auto* owner = engine.scene().CreateObject("O")->AddComponent<Owner>();
    // The lambda captures nothing and gets its inputs as parameters: the lambda object dies at the
    // end of this statement, while parameters live on in the coroutine's frame. The URL is a copy
    // for the same reason; the frame counter is a local that outlasts the run.
    owner->StartRoutine([](std::string url, std::int64_t& frame) -> rt::Routine {
        co_await rt::HttpExchange{rt::HttpRequest::Get(url)};
        frame = rt::Time::state().frame;
    }(peer.Url(), resumedIn));
    engine.RunFrames(3);
    // Joined at once, so whatever the tap recorded for this request is visible to the checks
    // below.
    std::thread([&] { http.client().SendBlocking(rt::HttpRequest::Get(peer.Url())); }).join();

    // One entry only: the blocking request shows up through AnsweredBlocking(), not among those
    // sent.
    EXPECT_EQ(seen.sent, std::vector<std::string>{"1 " + peer.Url()});
    ASSERT_EQ(seen.delivered.size(), 1u);
    EXPECT_EQ(seen.delivered[0].first, 1u);
    EXPECT_EQ(seen.delivered[0].second, resumedIn) << "seen in the frame the answer came in";
    EXPECT_EQ(seen.blocking, std::vector<long>{200});
    // The record is declared after the engine and so is destroyed before it. Taking the tap out
    // here keeps the client from reaching a record that is gone.
    http.client().SetTap(nullptr);
}

TEST(HttpTapTest, AStandInAnswersInTheFramesItSaysAndNothingIsSent) {
    CountingPeer peer;
    rt::Engine engine;
    auto& http = engine.AddSystem(std::make_unique<rt::HttpSystem>());
    auto standIn = std::make_shared<TwoFramesLater>();
    http.client().SetStandIn(standIn);
    std::map<std::uint64_t, std::pair<std::string, std::int64_t>> answered;
    // The index is captured by value because the callbacks run long after the loop. Serials start
    // at 1, so index + 1 is the key that matches "recorded 1" to "recorded 3".
    for (int i = 0; i < 3; ++i)
        http.client().Send(rt::HttpRequest::Get(peer.Url()), [&answered, i](const rt::HttpResponse& r) {
            answered[i + 1] = {r.body, rt::Time::state().frame};
        });
    // The third is given up before its answer's frame: its callback never runs.
    rt::HttpRequestHandle third = http.client().Send(rt::HttpRequest::Get(peer.Url()));
    third.Cancel();
    // Up to frame 3 only serial 1 has been answered, and that answer says the network was reached.
    // Frame 4 brings serial 2, which says it was not, and frame 5 brings serial 3, which turns the
    // state back.
    engine.RunFrames(3);
    EXPECT_TRUE(http.client().NetworkReachable());
    engine.RunFrames(1);
    EXPECT_FALSE(http.client().NetworkReachable()) << "the network state moves with the answers";
    engine.RunFrames(3);

    EXPECT_EQ(answered[1], std::make_pair(std::string("recorded 1"), std::int64_t{3}));
    EXPECT_EQ(answered[2], std::make_pair(std::string("recorded 2"), std::int64_t{4}));
    EXPECT_EQ(answered[3], std::make_pair(std::string("recorded 3"), std::int64_t{5}));
    EXPECT_TRUE(http.client().NetworkReachable());
    // This handle's exchange has serial 4, so its answer would fall due in frame 6, within the
    // seven frames run. That it is still not done shows that the cancel held.
    EXPECT_FALSE(third.Done());
    rt::HttpResponse blocking;
    std::thread([&] { blocking = http.client().SendBlocking(rt::HttpRequest::Get(peer.Url())); }).join();
    EXPECT_EQ(blocking.status, 204);
    EXPECT_EQ(peer.hits, 0) << "a stand-in's client reaches no network";
}

}  // namespace
