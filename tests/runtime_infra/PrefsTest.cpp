/*
 * Exercises the settings store on real SQLite files: values and their kinds must survive
 * reopening, a returned write must already be in the file, and an unusable file must leave a store
 * that works in memory. The tests with a file make it in a temporary folder, write through one
 * store, and judge the result through a second store or a raw SQLite connection, so that memory
 * alone can't satisfy them. The kill test drives a separate writer program over a pipe. Value
 * kinds and unusable files are table-driven, one row per case. The damage test plants rows by SQL
 * and collects the warnings through a log listener.
 */
#include "runtime/storage/Prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <mutex>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/log/Log.h"
#include "tests/support/TempDir.h"

// POSIX leaves it to the program to declare this; posix_spawn below takes it so that the writer
// inherits the test's environment.
extern char** environ;

namespace {

using rt::Prefs;

TEST(PrefsTest, ValuesSurviveReopening) {
    brimo::test::TempDir dir;
    const auto file = dir / "data" / "prefs.db";  // the folder does not exist yet
    // The quote would end a string literal if the text were pasted into a statement. Used as both
    // key and value, it comes back whole only when the store treats it as data.
    const std::string hostile = "'); DROP TABLE prefs; --";
    {
        Prefs p = Prefs::Open(file);
        ASSERT_TRUE(p.IsPersistent());
        p.SetInt("PlayerMaxScore", 10);
        p.SetInt("PlayerMaxScore", 1234);  // the last write wins
        // Larger than 2147483647, so a value narrowed to 32 bits on the way would not compare
        // equal below.
        p.SetLong("time", 1700000000123);
        p.SetFloat("money", 0.35f);
        p.SetString("PlayerId", "42");
        p.SetString(hostile, hostile);
        p.SetString("名字", "红包 ✓");
        p.SetString("gone", "x");
        p.DeleteKey("gone");
    }
    // The first store went out of scope at the brace above, so what is read from here on comes
    // from the file.
    Prefs p = Prefs::Open(file);
    ASSERT_TRUE(p.IsPersistent());
    EXPECT_EQ(p.GetInt("PlayerMaxScore"), 1234);
    EXPECT_EQ(p.GetLong("time"), 1700000000123);
    // Exact comparison is right: a float widened to a double and narrowed again is the same float.
    EXPECT_EQ(p.GetFloat("money"), 0.35f);
    EXPECT_EQ(p.GetString("PlayerId"), "42");
    EXPECT_EQ(p.GetString(hostile), hostile);
    EXPECT_EQ(p.GetString("名字"), "红包 ✓");
    EXPECT_FALSE(p.HasKey("gone"));

    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("PlayerMaxScore"));
    // A second store reads the file while p is still open, which shows that DeleteAll emptied the
    // file and not just p's own view.
    EXPECT_FALSE(Prefs::Open(file).HasKey("PlayerId"));
}

/// Every row of the file as "key=value", read through a connection of its own, as another
/// program would see it.
std::vector<std::string> RowsInFile(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // A read-only open does not create a missing file, so this check can't produce what it looks
    // for. A failed open yields an empty list.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "SELECT key || '=' || value FROM prefs ORDER BY key",
            [](void* out, int, char** cols, char**) {
                // In SQL, joining text with NULL gives NULL, so a row with a NULL value arrives as
                // a null pointer and is kept as an empty string. Returning 0 lets sqlite3_exec go
                // on to the next row.
                static_cast<std::vector<std::string>*>(out)->push_back(cols[0] ? cols[0] : "");
                return 0;
            },
            &rows, nullptr);
    // SQLite usually hands out a handle even when the open fails, so it is closed on both paths;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

// No flush, no wait: once a call returns, the file holds its write, in call order.
TEST(PrefsTest, EveryWriteIsInTheFileWhenItsCallReturns) {
    brimo::test::TempDir dir;
    const auto file = dir / "prefs.db";
    Prefs p = Prefs::Open(file);
    // 200 writes to one key must leave a single row holding the last value, 199. A second row
    // would mean inserting instead of replacing, another number a lost or reordered write.
    for (int i = 0; i < 200; ++i) p.SetInt("count", i);
    EXPECT_EQ(RowsInFile(file), (std::vector<std::string>{"count=199"}));
    p.SetString("gone", "x");
    EXPECT_EQ(RowsInFile(file), (std::vector<std::string>{"count=199", "gone=x"}));
    p.DeleteAll();
    EXPECT_EQ(RowsInFile(file), std::vector<std::string>{});
    p.SetInt("after", 7);
    // Deleting a key that was not stored must leave the other row alone.
    p.DeleteKey("never");
    EXPECT_EQ(RowsInFile(file), (std::vector<std::string>{"after=7"}));
    EXPECT_EQ(p.GetInt("after"), 7);
    EXPECT_FALSE(p.HasKey("count"));
}

/// Runs the writer on `file` until it has acknowledged `count` writes, kills it, and returns
/// the last number it acknowledged (0 when it never wrote).
long KillWriterAfter(const std::filesystem::path& file, long count) {
    int out[2];
    // The close-on-exec flag shuts both pipe ends in the writer. The copy made on descriptor 1
    // below stays open, because duplicating a descriptor clears the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // argv needs pointers to writable characters, which data() gives on a non-const string; both
    // strings must outlive the spawn call.
    std::string exe = BRIMO_PREFS_KILL_WRITER, path = file.string();
    char* argv[] = {exe.data(), path.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, so zero means that the writer was started.
    const bool started = ::posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    long last = 0;
    std::string pending;
    bool killed = false;
    char buf[4096];
    // A read gives 0 only when no write end is left open. The parent has closed its own above, so
    // the end of the data means that the writer is gone.
    for (ssize_t n; started && (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // One read may stop inside a line. From "12\n13" the loop below takes 12 and leaves "13"
        // here until the rest of that line arrives, so a number cut short is not taken for a whole
        // one.
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            last = std::stol(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        // The flag limits the signal to one. Since reading continues, last can end well above
        // count, and the caller must use the returned number rather than the one it asked for.
        if (!killed && last >= count) {
            ::kill(child, SIGKILL);  // lines already in the pipe are read on to the end
            killed = true;
        }
    }
    ::close(out[0]);
    // Reaps the writer, so it no longer has the file open when the caller looks. The read end is
    // closed first: after a read error the writer may still be running, and its next write to the
    // broken pipe ends it instead of leaving this wait hanging.
    if (started) ::waitpid(child, nullptr, 0);
    return last;
}

// The writer prints a number only after its write returned; whatever the moment of the kill,
// early, in the middle of a log that is folded back into the file, or late, every printed
// write is in the file.
TEST(PrefsTest, AKillLosesNoWriteThatHadReturned) {
    for (long count : {1L, 700L, 3000L}) {
        SCOPED_TRACE(count);
        brimo::test::TempDir dir;
        const long last = KillWriterAfter(dir / "prefs.db", count);
        // A writer that failed to start returns 0 and stops here; otherwise the loop below would
        // have nothing to check and pass.
        ASSERT_GE(last, count);
        Prefs p = Prefs::Open(dir / "prefs.db");
        long missing = 0;
        // The default -1 equals no i, so an absent key counts as missing just like a wrong value.
        // A write that reached the file before its number was printed is not looked at, since
        // either outcome is allowed for it.
        for (long i = 1; i <= last; ++i) missing += p.GetLong("k" + std::to_string(i), -1) != i;
        EXPECT_EQ(missing, 0) << "of " << last << " acknowledged writes";
    }
}

// What each getter returns for a key holding each kind of value; nullopt means "the default".
struct KindCase {
    const char* name;
    // Must store under the key "k", the one that ExpectKind reads.
    std::function<void(Prefs&)> store;
    std::optional<int> asInt;
    std::optional<std::int64_t> asLong;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
};

class PrefsKindTest : public testing::TestWithParam<KindCase> {};

// The defaults -7, -7.5 and "def" are stored by no case, so a default can be told from a stored
// value: for the text "7", GetInt must give -7 and not 7. HasKey is true even where a getter falls
// back.
void ExpectKind(const Prefs& p, const KindCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(p.HasKey("k"));
    EXPECT_EQ(p.GetInt("k", -7), c.asInt.value_or(-7));
    EXPECT_EQ(p.GetLong("k", -7), c.asLong.value_or(-7));
    EXPECT_EQ(p.GetFloat("k", -7.5f), c.asFloat.value_or(-7.5f));
    EXPECT_EQ(p.GetString("k", "def"), c.asString.value_or("def"));
}

TEST_P(PrefsKindTest, GettersOfOtherKindsReturnTheDefault) {
    brimo::test::TempDir dir;
    const KindCase& c = GetParam();
    {
        Prefs p = Prefs::Open(dir / "prefs.db");
        c.store(p);
        // The same check runs on the live store first, so a kind lost only on the way through the
        // file fails in the second call alone.
        ExpectKind(p, c);
    }
    // The file must keep each value's kind: "7" stays text, 1.0 stays a float.
    ExpectKind(Prefs::Open(dir / "prefs.db"), c);
}

// Int and long are one kind: 42 stored by SetInt reads as a long, and -5 stored by SetLong reads
// as an int because it fits. 1 << 40 does not fit in 32 bits, so only GetLong returns it. Integers
// and floats are not converted into each other.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefsKindTest,
    testing::Values(
        KindCase{"int", [](Prefs& p) { p.SetInt("k", 42); }, 42, 42, {}, {}},
        KindCase{"negative long", [](Prefs& p) { p.SetLong("k", -5); }, -5, -5, {}, {}},
        KindCase{"long beyond int",
                 [](Prefs& p) { p.SetLong("k", std::int64_t{1} << 40); },
                 {},
                 std::int64_t{1} << 40,
                 {},
                 {}},
        KindCase{"float", [](Prefs& p) { p.SetFloat("k", 1.0f); }, {}, {}, 1.0f, {}},
        KindCase{"numeric string", [](Prefs& p) { p.SetString("k", "7"); }, {}, {}, {}, "7"},
        KindCase{"empty string", [](Prefs& p) { p.SetString("k", ""); }, {}, {}, {}, ""},
        KindCase{"int replaced by string",
                 [](Prefs& p) {
                     // The second write must replace the kind along with the value, or GetInt
                     // would still find the 1.
                     p.SetInt("k", 1);
                     p.SetString("k", "one");
                 },
                 {},
                 {},
                 {},
                 "one"}),
    [](const testing::TestParamInfo<KindCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "long beyond int"
        // becomes "long_beyond_int".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Values another program (or a damaged disk) left in the file: each read gives the default and
// names the key in one warning, however often it is read, until the key is written again.
TEST(PrefsTest, DamagedValuesReadAsTheDefaultWithOneWarningEach) {
    brimo::test::TempDir dir;
    const auto file = dir / "prefs.db";
    Prefs::Open(file).SetInt("fine", 5);  // makes the table
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The first value is the largest 64-bit integer, good for GetLong but not for GetInt. 1e300 is
    // finite as a double yet far beyond a float's range of about 3.4e38. SQLite keeps a NaN as
    // NULL, which is how the third row stands for one.
    sqlite3_exec(db,
                 "INSERT INTO prefs VALUES ('huge', 9223372036854775807), ('far', 1e300), "
                 "('nan', NULL), ('word', 'x')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    std::vector<std::string> warnings;
    std::mutex mutex;
    // Attached before the store is opened, so a warning raised during opening would be caught too
    // and upset the exact list below.
    const int listener =
        rt::Log::AddListener([&](const std::string& m, const std::string&, rt::LogType t) {
            std::lock_guard lock(mutex);
            if (t == rt::LogType::Warning) warnings.push_back(m);
        });
    Prefs p = Prefs::Open(file);
    // The second round repeats the reads, but the expected list holds one line per damaged key
    // from both rounds together.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(p.GetInt("huge", -1), -1);
        EXPECT_EQ(p.GetLong("huge"), std::numeric_limits<std::int64_t>::max());
        EXPECT_EQ(p.GetFloat("far", 2.5f), 2.5f);
        EXPECT_EQ(p.GetFloat("nan", 3.5f), 3.5f);
        EXPECT_EQ(p.GetInt("word", 4), 4);
        EXPECT_EQ(p.GetInt("fine"), 5);
    }
    // A write makes the key eligible for a warning again. The value is now text, so the next
    // GetInt adds a fifth line with a different reason.
    p.SetString("huge", "again");
    EXPECT_EQ(p.GetInt("huge", -1), -1);
    // The listener refers to locals of this test, so it has to go before they do.
    rt::Log::RemoveListener(listener);
    // The order follows the reads: huge, far, nan and word from the first round, then huge after
    // its rewrite. GetLong on huge and GetInt on fine add nothing.
    std::vector<std::string> expected = {
        "settings store: \"huge\" holds 9223372036854775807, beyond a 32-bit integer; the "
        "default is used",
        "settings store: \"far\" holds a float that is not a finite number; the default is used",
        "settings store: \"nan\" holds a float that is not a finite number; the default is used",
        "settings store: \"word\" holds a string, not an integer; the default is used",
        "settings store: \"huge\" holds a string, not an integer; the default is used"};
    EXPECT_EQ(warnings, expected);
}

TEST(PrefsTest, AbsentKeyGivesEveryDefault) {
    // No Open here: a default-constructed store can be queried and holds no keys.
    Prefs p;
    EXPECT_FALSE(p.HasKey("none"));
    EXPECT_EQ(p.GetInt("none", 3), 3);
    EXPECT_EQ(p.GetLong("none", 4), 4);
    EXPECT_EQ(p.GetFloat("none", 5.5f), 5.5f);
    EXPECT_EQ(p.GetString("none", "six"), "six");
    EXPECT_EQ(p.GetInt("none"), 0);
    EXPECT_EQ(p.GetString("none"), "");
}

TEST(PrefsTest, WritesFromManyThreadsAllLand) {
    brimo::test::TempDir dir;
    constexpr int kThreads = 4, kKeys = 25;
    {
        Prefs p = Prefs::Open(dir / "prefs.db");
        std::vector<std::thread> threads;
        // Each thread gets its own copy of t, since the loop changes it, while all share the one
        // store by reference.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&p, t] {
                for (int i = 0; i < kKeys; ++i) {
                    // t * 1000 + i differs for each key, such as 3024 for thread 3 and i 24, so a
                    // value that landed under another key is noticed.
                    p.SetInt("t" + std::to_string(t) + "_" + std::to_string(i), t * 1000 + i);
                    // One thread overwrites this key 25 times; ending at "24" shows that its own
                    // writes kept their order.
                    p.SetString("last" + std::to_string(t), std::to_string(i));
                    (void)p.GetInt("t0_0");  // readers run alongside the writers
                }
            });
        // The threads use p by reference, so they must finish before the block destroys it.
        for (auto& th : threads) th.join();
    }
    Prefs p = Prefs::Open(dir / "prefs.db");
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(p.GetInt("t" + std::to_string(t) + "_" + std::to_string(i), -1),
                      t * 1000 + i);
        EXPECT_EQ(p.GetString("last" + std::to_string(t)), std::to_string(kKeys - 1));
    }
}

struct BadFileCase {
    const char* name;
    // Puts the unusable file into the given folder and returns the path to open.
    std::function<std::filesystem::path(const brimo::test::TempDir&)> make;
};

class PrefsBadFileTest : public testing::TestWithParam<BadFileCase> {};

TEST_P(PrefsBadFileTest, LogsAnErrorAndKeepsWorkingInMemory) {
    brimo::test::TempDir dir;
    const auto file = GetParam().make(dir);
    // The count runs for the whole process and may already be above zero, so only its rise during
    // Open is checked.
    const int errors = rt::Log::ErrorCount();
    Prefs p = Prefs::Open(file);
    EXPECT_GT(rt::Log::ErrorCount(), errors);
    EXPECT_FALSE(p.IsPersistent());
    p.SetInt("a", 1);
    p.SetString("b", "two");
    EXPECT_EQ(p.GetInt("a"), 1);
    EXPECT_EQ(p.GetString("b"), "two");
}

// A directory can't be opened as a database file, while 4096 letters make a file that opens but
// lacks SQLite's header. The case names already fit GoogleTest's rules and are used unchanged.
INSTANTIATE_TEST_SUITE_P(Files, PrefsBadFileTest,
                         testing::Values(BadFileCase{"directory",
                                                     [](const brimo::test::TempDir& d) {
                                                         std::filesystem::create_directory(d /
                                                                                           "dir");
                                                         return d / "dir";
                                                     }},
                                         BadFileCase{"not_a_database",
                                                     [](const brimo::test::TempDir& d) {
                                                         // The temporary stream is closed at the end of this
                                                         // statement, so the bytes are in the file before its
                                                         // path is returned.
                                                         std::ofstream(d / "junk.db")
                                                             << std::string(4096, 'x');
                                                         return d / "junk.db";
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsTest, ProcessWideStoreFollowsInit) {
    brimo::test::TempDir dir;
    Prefs& before = Prefs::Instance();
    Prefs::Init(dir / "global.db");
    Prefs& after = Prefs::Instance();
    EXPECT_EQ(&before, &after);  // references taken before Init stay valid
    EXPECT_TRUE(after.IsPersistent());
    after.SetInt("currentLanguage", 2);
    // A separate store on the same path sees the value, so Init really tied the shared store to
    // this file.
    EXPECT_EQ(Prefs::Open(dir / "global.db").GetInt("currentLanguage"), 2);
}

}  // namespace
