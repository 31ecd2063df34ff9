#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "desktop/StartupDialog.h"

namespace {

// The dialog's message in lines that fit the screen: at spaces, inside a long path after a
// '/', a word that fits nowhere where the line is full; nothing is lost.
TEST(StartupDialogTest, ALongMessageIsWrappedWithoutLosingAWord) {
    const std::string path =
        "/home/someone/games/brimo-merge/build/default/desktop/assets/UI/MainWindow.json";
    struct Case {
        std::string text;
        std::size_t columns;
        std::string expected;
    };
    for (const Case& c : {
             Case{"short", 60, "short"},
             Case{"damaged asset " + path + ": unexpected end of input", 40,
                  "damaged asset\n/home/someone/games/brimo-merge/build/\n"
                  "default/desktop/assets/UI/\nMainWindow.json: unexpected end of input"},
             Case{"abcdefghijklmnop", 8, "abcdefgh\nijklmnop"},
             Case{"two\nlines kept", 60, "two\nlines kept"},
             Case{"金币满一百万可以提现了", 8, "金币满一百万可以\n提现了"},
         }) {
        const std::string wrapped = brimo::WrapLines(c.text, c.columns);
        EXPECT_EQ(wrapped, c.expected);
    }
    // Any message: no line longer than asked, the file's name whole on one line.
    const std::string message = "damaged asset " + path + " " + std::string(300, 'x');
    std::istringstream lines(brimo::WrapLines(message, 60));
    bool named = false;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 60u) << line;
        named = named || line.find("MainWindow.json") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

}  // namespace
