/*
 * Checks how arguments and environment variables become the dev server's options, and how faults
 * requested for a path are used up. The parsing tests pass argument lists straight to
 * CommandLine::parse and look at the result or at the exception. The defaults depend on the
 * process environment, so that test changes it through a guard that puts the old values back. The
 * last test leaves the command line aside and drives FaultSwitches directly, from a parsed text to
 * its last use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "devserver/CommandLine.h"
#include "tests/support/TempDir.h"

namespace brimo::devserver::test {
namespace {

// Sets a variable for the length of a scope, or removes it when the value is null, and restores
// the earlier state on destruction. It keeps the name as a pointer, so the name must outlive the
// guard, as the string literals used here do.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv and unsetenv may invalidate what getenv returned.
        // An empty optional means the variable was not set, which differs from set but empty.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CommandLineTest, DefaultsFollowTheXdgDataDirectory) {
    {
        // Limited to the inner block, so this value is gone before the fallback to HOME is tried
        // below.
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        const auto cl = CommandLine::parse({});
        EXPECT_EQ(cl.options.port, 8730);
        EXPECT_EQ(cl.options.dbPath, "/srv/data/brimo/devserver.db");
        EXPECT_FALSE(cl.seedGiven);
        EXPECT_EQ(cl.options.configDir, CommandLine::defaultConfigDir());
    }
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/dev");
    EXPECT_EQ(CommandLine::parse({}).options.dbPath, "/home/dev/.local/share/brimo/devserver.db");
}

TEST(CommandLineTest, EveryOptionIsReadAndDocumented) {
    brimo::test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete when parse
    // reads it.
    std::ofstream(dir / "economy.json") << R"({"cashLimit": 3})";
    // Port 0 is accepted, although 70000 is refused further down. A repeated --fault adds to the
    // list in the order given, so the delay fault is at index 1; its text delay:1:250 means one
    // use with a delay of 250 ms.
    const auto cl =
        CommandLine::parse({"--port", "0", "--db", "x.db", "--config-dir", "cfg", "--seed", "9",
                            "--economy", (dir / "economy.json").string(), "--fault",
                            "/api/cash/v2=http500:2", "--fault", "/api/login/v2=delay:1:250"});
    EXPECT_EQ(cl.options.port, 0);
    EXPECT_EQ(cl.options.dbPath, "x.db");
    EXPECT_EQ(cl.options.configDir, "cfg");
    EXPECT_EQ(cl.options.seed, 9u);
    // Tells a seed given by the caller from the default, which the value alone could not show.
    EXPECT_TRUE(cl.seedGiven);
    EXPECT_EQ(cl.options.economy.cashLimit, 3);
    ASSERT_EQ(cl.options.faults.size(), 2u);
    EXPECT_EQ(cl.options.faults[1].delayMs, 250);
    EXPECT_TRUE(CommandLine::parse({"--help"}).help);
    EXPECT_TRUE(CommandLine::parse({"--version"}).version);
    EXPECT_TRUE(CommandLine::parse({"--print-economy"}).printEconomy);
    EXPECT_FALSE(cl.options.clientClock);
    EXPECT_TRUE(CommandLine::parse({"--client-clock"}).options.clientClock);

    const auto usage = CommandLine::usage();
    for (const char* flag : {"--port", "--db", "--config-dir", "--economy", "--print-economy",
                             "--seed", "--client-clock", "--fault", "--help", "--version"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

TEST(CommandLineTest, MistakesAreRefusedWithAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"},
        {"--port", "http"},
        {"--port"},
        {"--seed", "-1"},
        {"--fault", "/api/cash/v2"},
        {"--fault", "/api/cash/v2=boom:1"},
        {"--fault", "/api/cash/v2=empty:x"},
        {"--fault", "api=empty:1"},
        {"--fault", "/api/cash/v2=delay:1:99999999"},
        {"--economy", "/no/such/file.json"},
        {"--verbose"},
        {"--po", "1"},  // no abbreviations
        {"stray"},
    };
    // The type matters: the standard library's out_of_range is not an invalid_argument, so a
    // number conversion that let it escape would fail here. Using args[0] as the label requires
    // each case to have at least one argument.
    for (const auto& args : cases)
        EXPECT_THROW(CommandLine::parse(args), std::invalid_argument) << args[0];
}

TEST(FaultSwitchesTest, ParsedFaultsCountDownPerPath) {
    FaultSwitches faults;
    faults.set(FaultSwitches::parse("/api/cash/v2=malformed:2"));
    // Asking for another path yields nothing and doesn't use up the count of 2. The two calls that
    // follow take it to 1 and then 0, and the third finds nothing.
    EXPECT_FALSE(faults.take("/api/login/v2"));
    EXPECT_EQ(faults.take("/api/cash/v2")->kind, FaultKind::Malformed);
    EXPECT_TRUE(faults.take("/api/cash/v2"));
    EXPECT_FALSE(faults.take("/api/cash/v2"));
    // A used-up fault leaves the active list and does not stay there with a count of zero.
    EXPECT_TRUE(faults.active().empty());
}

}  // namespace
}  // namespace brimo::devserver::test
