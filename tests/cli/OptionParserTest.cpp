/*
 * Runs the command-line parser over small argument lists and checks what the option callbacks
 * receive, which words are left as operands and which error comes back. A table of four options
 * hands accepted values to a recorder, so one list shows both the values and their order. The
 * callbacks point back at the recorder, which therefore has to outlive the table made from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/OptionParser.h"

namespace {

using brimo::cli::Option;

// A program with a flag, a value, a list of values and a one-letter help; every value taken
// is recorded as "name=value".
struct Program {
    std::vector<std::string> taken;
    std::vector<Option> table() {
        auto record = [this](std::string name) {
            // The returned string is the verdict on the value: empty accepts it, other text
            // becomes the parse error. A refused value is not recorded.
            return [this, name](const std::string& v) {
                if (v == "bad") return std::string("--" + name + " refuses bad");
                taken.push_back(name + "=" + v);
                return std::string();
            };
        };
        // Flags reach their callback with an empty value, so --headless is recorded as
        // "headless=".
        return {{"help", 'h', Option::Kind::Flag, record("help")},
                {"headless", 0, Option::Kind::Flag, record("headless")},
                {"data-dir", 0, Option::Kind::Value, record("data-dir")},
                {"vs", 0, Option::Kind::Values, record("vs")}};
    }
};

TEST(OptionParserTest, ReadsOptionsInOrderAndKeepsTheOtherWords) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> taken;
        std::vector<std::string> operands;
    };
    // In the third case --vs takes b1 and b2 and stops at --headless, so c is an operand again; in
    // the last a bare -- turns --data-dir into an operand.
    for (const Case& c : {
             Case{{"--headless", "--data-dir", "/tmp/x"}, {"headless=", "data-dir=/tmp/x"}, {}},
             Case{{"--data-dir=/tmp/y", "-h"}, {"data-dir=/tmp/y", "help="}, {}},
             Case{{"a.jsonl", "--vs", "b1", "b2", "--headless", "c"},
                  {"vs=b1", "vs=b2", "headless="},
                  {"a.jsonl", "c"}},
             Case{{"--headless", "--", "--data-dir"}, {"headless="}, {"--data-dir"}},
         }) {
        Program p;
        const brimo::cli::Parsed parsed = brimo::cli::Parse(c.args, p.table());
        EXPECT_EQ(parsed.error, "") << c.args[0];
        EXPECT_EQ(p.taken, c.taken) << c.args[0];
        EXPECT_EQ(parsed.operands, c.operands) << c.args[0];
    }
}

TEST(OptionParserTest, TheFirstProblemIsNamedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    for (const Case& c : {
             Case{{"--bogus"}, "unknown option --bogus"},
             Case{{"-x"}, "unknown option -x"},
             Case{{"--head"}, "unknown option --head"},  // no abbreviations
             Case{{"--headless=yes"}, "--headless takes no value"},
             Case{{"--data-dir"}, "--data-dir needs a value"},
             Case{{"--data-dir", ""}, "--data-dir needs a value"},
             Case{{"--data-dir="}, "--data-dir needs a value"},
             Case{{"--data-dir", "bad", "--bogus"}, "--data-dir refuses bad"},
         }) {
        Program p;
        EXPECT_EQ(brimo::cli::Parse(c.args, p.table()).error, c.error) << c.args[0];
    }
    EXPECT_EQ(brimo::cli::UsageError("brimo", "unknown option --bogus"),
              "brimo: unknown option --bogus (see brimo --help)");
    // Searching backwards from position 0 tests for a prefix, which leaves the version text itself
    // open.
    EXPECT_EQ(brimo::cli::VersionLine("brimo").rfind("brimo ", 0), 0u);
}

}  // namespace
