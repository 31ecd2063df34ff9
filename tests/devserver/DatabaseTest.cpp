#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "devserver/Database.h"
#include "devserver/PlayerStore.h"
#include "devserver/ReportStore.h"
#include "tests/support/TempDir.h"

namespace brimo::devserver::test {
namespace {

// Each transaction pays one packet of 100 cents and files one report: after any kill, the
// balance, the packet count and the report count must still agree.
// The first commit is announced on `committed`.
[[noreturn]] void payForever(const std::filesystem::path& file, int committed) {
    try {
        Database db(file);
        for (std::int64_t i = 1;; ++i) {
            Database::Transaction tx(db);
            PlayerStore players(tx);
            auto p = *players.findByDevice("device-A");
            p.cents += 100;
            p.packetsOpened += 1;
            players.save(p);
            ReportStore(tx).insert({0, "event", "paid", "device-A", "", i, "{}"});
            tx.commit();
            if (i == 1) (void)!write(committed, "c", 1);
        }
    } catch (...) {
        _exit(3);
    }
}

struct Totals {
    std::int64_t cents = 0, packets = 0, reports = 0;
    std::string integrity;
};

Totals read(const std::filesystem::path& file) {
    Database db(file);
    Database::Transaction tx(db);
    Totals t;
    auto p = PlayerStore(tx).findByDevice("device-A");
    t.cents = p->cents;
    t.packets = p->packetsOpened;
    auto count = tx.prepare("SELECT COUNT(*) FROM reports");
    count.step();
    t.reports = count.columnInt(0);
    auto check = tx.prepare("PRAGMA integrity_check");
    check.step();
    t.integrity = check.columnText(0);
    return t;
}

TEST(DatabaseTest, SurvivesAKillAtAnyMoment) {
    brimo::test::TempDir dir;
    const auto file = dir / "devserver.db";
    {
        Database db(file);
        Database::Transaction tx(db);
        PlayerStore(tx).create("device-A", "com.vexa.brimo", 1);
        tx.commit();
    }
    std::int64_t last = 0;
    for (int round = 0; round < 4; ++round) {
        int committed[2];
        ASSERT_EQ(pipe(committed), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) payForever(file, committed[1]);
        // Let it commit a varying amount, then kill it wherever it is; the last round waits
        // for a commit first, so a loaded machine still shows committed work survives.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        if (round == 3) {
            pollfd wait{committed[0], POLLIN, 0};
            poll(&wait, 1, 10000);
        }
        close(committed[0]);
        close(committed[1]);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        const auto t = read(file);
        EXPECT_EQ(t.integrity, "ok");
        EXPECT_EQ(t.cents, 100 * t.packets);
        EXPECT_EQ(t.reports, t.packets);
        EXPECT_GE(t.packets, last);  // committed work is never lost
        last = t.packets;
    }
    EXPECT_GT(last, 0);
}

TEST(DatabaseTest, TheJournalStaysBoundedUnderSustainedWritesAndIsEmptiedAfter) {
    brimo::test::TempDir dir;
    const auto file = dir / "devserver.db";
    const auto journal = dir / "devserver.db-wal";
    Database db(file);
    db.run([](Database::Transaction& tx) {
        ReportStore(tx).insert({0, "event", "big", "", "", 1, ""});
        tx.commit();
    });
    // Writers back to back, as under load: each rewrites 48 KB, some 60 MB in all.
    std::atomic<std::uintmax_t> peak{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
        writers.emplace_back([&, w] {
            const std::string body(48 * 1024, static_cast<char>('a' + w));
            for (int i = 0; i < 160; ++i) {
                db.run([&](Database::Transaction& tx) {
                    tx.prepare("UPDATE reports SET body = ?1 WHERE id = 1").bind(1, body).run();
                    tx.commit();
                });
                std::error_code ec;
                const auto size = std::filesystem::file_size(journal, ec);
                if (!ec && size > peak) peak = size;
            }
        });
    for (auto& w : writers) w.join();
    EXPECT_LT(peak.load(), 32u * 1024 * 1024);
    std::error_code ec;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(journal, ec) > 0 && !ec &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::filesystem::file_size(journal, ec), 0u);
}

TEST(DatabaseTest, UncommittedWorkIsRolledBack) {
    brimo::test::TempDir dir;
    Database db(dir / "devserver.db");
    {
        Database::Transaction tx(db);
        PlayerStore(tx).create("device-A", "com.vexa.brimo", 1);
    }
    Database::Transaction tx(db);
    EXPECT_FALSE(PlayerStore(tx).findByDevice("device-A"));
    const auto first = PlayerStore(tx).create("device-B", "com.vexa.brimo", 1);
    EXPECT_EQ(first.id, PlayerStore::kFirstId);
    EXPECT_EQ(PlayerStore(tx).create("device-C", "com.vexa.brimo", 1).id,
              PlayerStore::kFirstId + 1);
}

TEST(DatabaseTest, OlderDatabasesAreBroughtUpToDateInPlace) {
    // The players table as versions 1 and 2 wrote it.
    const char* const kOld[] = {
        "CREATE TABLE players (id INTEGER PRIMARY KEY, device TEXT NOT NULL UNIQUE, "
        "game_package TEXT NOT NULL, app_version TEXT NOT NULL DEFAULT '', channel TEXT NOT NULL "
        "DEFAULT '', cents INTEGER NOT NULL DEFAULT 0, gold INTEGER NOT NULL DEFAULT 0, "
        "has_red_packet INTEGER NOT NULL DEFAULT 0, last_grant_ms INTEGER NOT NULL DEFAULT 0, "
        "packets_opened INTEGER NOT NULL DEFAULT 0, bubble_day INTEGER NOT NULL DEFAULT -1, "
        "bubbles_left INTEGER NOT NULL DEFAULT 0, gold_list TEXT NOT NULL DEFAULT '[]', "
        "created_ms INTEGER NOT NULL, seen_ms INTEGER NOT NULL",
        ", gold_list_ms INTEGER NOT NULL DEFAULT 0, gold_next_ms INTEGER NOT NULL DEFAULT 0"};
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        brimo::test::TempDir dir;
        const auto file = dir / "devserver.db";
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        const std::string sql = std::string(kOld[0]) + (version == 2 ? kOld[1] : "") +
                                "); INSERT INTO players (id, device, game_package, cents, "
                                "created_ms, seen_ms) VALUES (100001, 'device-A', 'p', 70, 1, 1);"
                                "PRAGMA user_version=" +
                                std::to_string(version);
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);

        Database db(file);
        Database::Transaction tx(db);
        PlayerStore players(tx);
        auto p = *players.findByDevice("device-A");
        EXPECT_EQ(p.cents, 70);
        EXPECT_EQ(p.draws, 0);
        p.draws = 5;
        players.save(p);
        EXPECT_EQ(players.findByDevice("device-A")->draws, 5);
        EXPECT_EQ(players.takeTipsDraw("device-A"), 0);
        EXPECT_EQ(players.takeTipsDraw("device-A"), 1);
    }
}

}  // namespace
}  // namespace brimo::devserver::test
