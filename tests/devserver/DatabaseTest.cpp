#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

}  // namespace
}  // namespace brimo::devserver::test
