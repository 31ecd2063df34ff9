/*
 * Replays a fixed list of reward requests for two devices and compares the replies between runs,
 * to show that a player's random amounts depend on that player's own requests alone. run() wipes
 * the database, starts the server with the same seed and interleaves the two sessions as told;
 * step() sends one request and strips the id from the reply. A second test compares an
 * uninterrupted run with one that restarts halfway.
 */
#include <map>
#include <thread>

#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class PlayerDrawsTest : public DevServerFixture {
  protected:
    using Replies = std::vector<std::string>;

    static EconomyConfig chancyEconomy() {
        auto e = generousEconomy();
        // Probabilities strictly between 0 and 1, so that draws can go either way; at 0 or 1 a
        // disturbed draw could pass unnoticed.
        e.grantProbability = e.newPlayerGrantProbability = 0.5;
        e.tipsProbability = 0.2;
        return e;
    }

    /// One session's requests in its order: every kind of draw, tips included.
    static const std::vector<std::pair<const char*, json>>& session() {
        // Built once, on first use, and read by both threads afterwards. It has 12 steps: a login,
        // four pairs of ask and open, a gold list and two bubbles.
        static const std::vector<std::pair<const char*, json>> steps = [] {
            std::vector<std::pair<const char*, json>> s{{"/api/login/v2", {{"userID", 0}}}};
            for (int i = 0; i < 4; ++i) {
                s.push_back({"/api/look/ad/v2", {{"userID", 0}}});
                s.push_back({"/api/cash/v2", {{"userID", 0}}});
            }
            s.push_back({"/api/gold/list", {{"userID", 0}, {"useCount", 3}}});
            s.push_back({"/api/bubble/receive", {{"userID", 0}}});
            s.push_back({"/api/bubble/receive", {{"userID", 0}}});
            return s;
        }();
        return steps;
    }

    /// The reply without the player id, which depends on who came first.
    std::string step(const std::string& device, std::size_t i) {
        const auto& [path, body] = session()[i];
        auto res = post(path, body.dump(), device);
        EXPECT_TRUE(res && res->status == 200) << path;
        if (!res) return {};
        auto j = json::parse(res->body, nullptr, false);
        // A tips reply is plain text, which parses to a discarded value, so it is compared as it
        // stands.
        if (!j.is_object()) return res->body;
        j.erase("id");
        return j.dump();
    }

    /// Runs both sessions on a fresh database with `order` deciding who asks next.
    std::map<std::string, Replies> run(const std::string& order) {
        // The server must let go of its database before the files are removed.
        stop();
        std::filesystem::remove_all(dir_ / "data");
        start(chancyEconomy(), 7);
        std::map<std::string, Replies> out;
        const auto next = [&](const std::string& device) {
            auto& replies = out[device];
            // The number of replies so far is the index of the next step, so a device keeps its
            // own order however the two are interleaved.
            replies.push_back(step(device, replies.size()));
        };
        const auto n = session().size();
        if (order == "A then B" || order == "B then A") {
            const std::string first = order == "A then B" ? "A" : "B";
            const std::string second = first == "A" ? "B" : "A";
            for (std::size_t i = 0; i < n; ++i) next(first);
            for (std::size_t i = 0; i < n; ++i) next(second);
        } else if (order == "alternating from B") {
            for (std::size_t i = 0; i < n; ++i) {
                next("B");
                next("A");
            }
        } else {  // in parallel
            // Each thread fills its own vector, and the map is written after the join, so the
            // threads share no container. Without that, a data race could spoil the comparison.
            Replies a, b;
            std::thread other([&] {
                for (std::size_t i = 0; i < n; ++i) b.push_back(step("B", i));
            });
            for (std::size_t i = 0; i < n; ++i) a.push_back(step("A", i));
            other.join();
            out["A"] = a;
            out["B"] = b;
        }
        return out;
    }
};

TEST_F(PlayerDrawsTest, APlayersAmountsDoNotDependOnOtherPlayersRequests) {
    const auto reference = run("A then B");
    for (const char* order : {"B then A", "alternating from B", "in parallel"})
        EXPECT_EQ(run(order), reference) << order;

    // The draws did vary: the two players, and one player's requests, got different answers.
    const auto& a = reference.at("A");
    // Same seed and same requests, so the difference comes from the device.
    EXPECT_NE(a, reference.at("B"));
    // rfind with position 0 tests whether the reply starts with "TIPS". Both kinds must occur, or
    // the comparison above would have covered just one outcome.
    EXPECT_NE(std::count_if(a.begin(), a.end(), [](auto& r) { return r.rfind("TIPS", 0) == 0; }),
              0);
    EXPECT_NE(std::count_if(a.begin(), a.end(), [](auto& r) { return r.rfind("TIPS", 0) != 0; }),
              0);
}

TEST_F(PlayerDrawsTest, ARestartOnTheSameDatabaseChangesNoAmount) {
    // Each player's count of draws is stored, so a restart neither replays nor skips draws.
    const auto packets = [&](bool restartHalfway) {
        stop();
        std::filesystem::remove_all(dir_ / "data");
        start(chancyEconomy(), 7);
        std::vector<std::string> replies;
        for (int i = 0; i < 8; ++i) {
            // Restarts after 8 of the 16 replies, with the same seed and the data kept. Were the
            // count of draws held in memory alone, the second half would repeat the first draws.
            if (restartHalfway && i == 4) start(chancyEconomy(), 7);
            replies.push_back(post("/api/look/ad/v2", R"({"userID":0})")->body);
            replies.push_back(post("/api/cash/v2", R"({"userID":0})")->body);
        }
        return replies;
    };
    EXPECT_EQ(packets(true), packets(false));
}

}  // namespace
}  // namespace brimo::devserver::test
