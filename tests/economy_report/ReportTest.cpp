/*
 * Feeds hand-built JSON session lines to the economy report and compares what comes out: the text
 * table, the CSV, the error messages and the PNG chart. Two builders supply the input, Line for
 * sessions without prices or withdrawals and PricedLine for sessions with ads by kind, banner
 * minutes and timeline samples to match. Most tests go through WriteReport, while the pricing and
 * day-merging tests call ParseSessions first to look at the Session fields themselves. Row and
 * Bytes then cut a table row or a whole file out of the result. Expected figures are worked out by
 * hand from the shared fixtures, so changing a number in kSessions, kTimeline or a builder shifts
 * the expectations of several tests at once.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <iterator>
#include <sstream>

#include "economy/report/Figures.h"
#include "economy/report/Report.h"
#include "economy/report/Sessions.h"
#include "tests/support/TempDir.h"

using namespace brimo::economy;

namespace {

// Builds a session line; `extra` is spliced in before the closing brace.
std::string Line(int session, int games, int moneyCents, const std::string& ads, const std::string& reach,
                 const std::string& timeline, const std::string& extra = "") {
    // The play time is fixed at 2.0 minutes, so timeline samples and reachable minutes passed in
    // must lie within 0 to 2. The ads, reach and timeline arguments are pasted in as raw JSON,
    // which lets a test pass broken values on purpose.
    return R"({"economy":"t","session":)" + std::to_string(session) +
           R"(,"seed":7,"minutes":2.0,"games":)" + std::to_string(games) +
           R"(,"drops":40,"merges":20,"best_score":300,"ads":)" + ads +
           R"(,"packets_offered":3,"packets_opened":2,"money_cents":)" + std::to_string(moneyCents) +
           R"(,"gold":500,"bubbles":1,"withdrawals":{"money":0},"reachable_min":)" + reach +
           R"(,"errors":0,"timeline":)" + timeline + extra + "}";
}

// Counts in the samples are running totals, and the last sample sits at minute 2, the end of the
// session that Line writes.
const std::string kTimeline =
    R"([{"min":0,"money_cents":0,"gold":0,"ads":0},{"min":1,"money_cents":40,"gold":200,"ads":2},)"
    R"({"min":2,"money_cents":90,"gold":500,"ads":3}])";

// Three sessions: ad kinds differ (missing ones count 0) and come in another order, one level
// reached by two of three, one reached by none, and a key the reader does not know.
const std::vector<std::string> kSessions{
    Line(0, 1, 100, R"({"rewarded":2,"splash":1})", R"({"money 0.3":1.0,"money 5":null})", kTimeline,
         R"(,"future":{"x":[1]})"),
    Line(1, 2, 250, R"({"rewarded":4})", R"({"money 0.3":2.0,"money 5":null})", kTimeline),
    Line(2, 4, 30, R"({"splash":0,"rewarded":0})", R"({"money 0.3":null,"money 5":null})", kTimeline),
};

// Passing null for `b` gives the table of one economy, otherwise the two are compared. A failed
// write is recorded without stopping the caller, which then goes on with whatever text was
// produced.
std::string Report(const std::vector<std::string>& a, const std::vector<std::string>* b,
                   const std::string& chart = "") {
    ReportOptions options;
    options.labelA = "base";
    options.labelB = "rich";
    options.chartPath = chart;
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(WriteReport(a, b, options, out, &error)) << error;
    return out.str();
}

// The cells of the table row for `figure`, split at spaces.
std::vector<std::string> Row(const std::string& text, const std::string& figure) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Two spaces must follow the name, so a figure does not match a longer one that starts
        // alike: "money 5 reached" would not find "money 5 reached by".
        if (line.rfind(figure + "  ", 0) != 0) continue;
        std::istringstream cells(line.substr(figure.size()));
        // A percentage yields two cells, since "67 %" has a space inside.
        return {std::istream_iterator<std::string>(cells), {}};
    }
    // No such row gives an empty list, which the pricing test uses to show that a figure is left
    // out of the table.
    return {};
}

// A file that cannot be opened reads as an empty string, so two missing files compare equal.
// Callers need a separate check that there is an image at all.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(EconomyReport, PercentilesInterpolateBetweenClosestRanks) {
    struct Case {
        std::vector<double> values;
        double p10, median, p90;
    };
    // The rank is p/100 × (n − 1) in the sorted values. For the five values p10 has rank 0.4, so
    // 10 + 0.4 × 10 = 14, and p90 has rank 3.6, so 40 + 0.6 × 10 = 46. The inputs are unsorted, so
    // Percentile has to order them itself.
    const Case cases[] = {
        {{5}, 5, 5, 5},
        {{3, 1}, 1.2, 2, 2.8},
        {{50, 10, 40, 20, 30}, 14, 30, 46},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(*Percentile(c.values, 10), c.p10);
        EXPECT_DOUBLE_EQ(*Percentile(c.values, 50), c.median);
        EXPECT_DOUBLE_EQ(*Percentile(c.values, 90), c.p90);
    }
    // No values means no percentile, not 0; the table shows such a figure as a dash.
    EXPECT_FALSE(Percentile({}, 50).has_value());
}

TEST(EconomyReport, SummaryTableOfOneEconomy) {
    // Money comes from 0.30, 1.00 and 2.50 yuan: p10 is 0.30 + 0.2 × 0.70 = 0.44 and p90 is 1.00 +
    // 0.8 × 1.50 = 2.20. A null level is left out of the minutes but counts in the share: 1.0 and
    // 2.0 give a median of 1.5, and two of three sessions give 67 %. Ads per minute are taken per
    // session first, 1.5, 2 and 0, and only then ranked.
    const std::string expected =
        "                                             base (N=3)\n"
        "figure                         median      p10      p90\n"
        "minutes played                    2.0      2.0      2.0\n"
        "games                             2.0      1.2      3.6\n"
        "drops                              40       40       40\n"
        "merges                             20       20       20\n"
        "best score                        300      300      300\n"
        "ads: rewarded                     2.0      0.4      3.6\n"
        "ads: splash                       0.0      0.0      0.8\n"
        "ads per minute                   1.50     0.30     1.90\n"
        "packets offered                     3        3        3\n"
        "packets opened                      2        2        2\n"
        "money (yuan)                     1.00     0.44     2.20\n"
        "gold                              500      500      500\n"
        "bubbles                             1        1        1\n"
        "withdrawals: money                  0        0        0\n"
        "money 0.3 reachable at (min)      1.5      1.1      1.9\n"
        "money 0.3 reached by             67 %\n"
        "money 5 reachable at (min)          -        -        -\n"
        "money 5 reached by                0 %\n"
        "errors                              0        0        0\n";
    // The reversed run below starts with session 2, which names splash before rewarded, so the
    // order of the ads rows must not hang on the line read first.
    EXPECT_EQ(Report(kSessions, nullptr), expected);
    // Workers finish in any order; the sessions' indices decide.
    EXPECT_EQ(Report({kSessions.rbegin(), kSessions.rend()}, nullptr), expected);
}

TEST(EconomyReport, ComparisonShowsSignedDifferenceOfMedians) {
    // With a single session the median, p10 and p90 of a figure are all the same number, so the
    // second group is easy to read off in the rows below.
    const std::vector<std::string> richer{
        Line(0, 1, 400, R"({"rewarded":1})", R"({"money 0.3":0.5,"money 5":null})", kTimeline)};
    const std::string text = Report(kSessions, &richer);
    std::istringstream lines(text);
    std::string groups, header;
    std::getline(lines, groups);
    std::getline(lines, header);
    EXPECT_NE(groups.find("base (N=3)"), std::string::npos);
    EXPECT_NE(groups.find("rich (N=1)"), std::string::npos);
    EXPECT_NE(header.find("rich - base"), std::string::npos);
    // B − A: money 4.00 − 1.00, games 1 − 2, a share 100 % − 67 %, nothing to compare for a
    // level neither reached; a difference that is zero has no sign.
    using Cells = std::vector<std::string>;
    // The cells are median, p10 and p90 of the first economy, the same three of the second, then
    // the difference of the medians.
    EXPECT_EQ(Cells(Row(text, "money (yuan)")), Cells({"1.00", "0.44", "2.20", "4.00", "4.00", "4.00", "+3.00"}));
    EXPECT_EQ(Cells(Row(text, "games")), Cells({"2.0", "1.2", "3.6", "1.0", "1.0", "1.0", "-1.0"}));
    EXPECT_EQ(Cells(Row(text, "money 0.3 reached by")), Cells({"67", "%", "100", "%", "+33", "%"}));
    // Three dashes for each economy and one for the difference, seven in total.
    EXPECT_EQ(Cells(Row(text, "money 5 reachable at (min)")), Cells(7, "-"));
    EXPECT_EQ(Cells(Row(text, "drops")), Cells({"40", "40", "40", "40", "40", "40", "0"}));
}

TEST(EconomyReport, MalformedLineIsNamedByNumber) {
    const std::string good = kSessions[0];
    // Every entry is refused while reading, and each breaks in a different spot: the JSON itself,
    // its outer type, a nested value, or a key that has to be there.
    const std::string bad[] = {
        "{\"minutes\":",                                                       // cut short
        "[1,2]",                                                               // not an object
        Line(2, 1, 100, R"({"rewarded":"two"})", "{}", kTimeline),                 // a count as text
        Line(2, 1, 100, "{}", R"({"money 1":"soon"})", kTimeline),                 // a minute as text
        Line(2, 1, 100, "{}", "{}", R"([{"min":0,"gold":0,"ads":0}])"),           // a sample short
        good.substr(0, good.find(",\"timeline\"")) + "}",                      // no timeline
    };
    for (const std::string& line : bad) {
        ReportOptions options;
        options.labelB = "rich";
        std::ostringstream out;
        std::string error;
        // The blank second line is skipped but still counted, so the bad line is number 3, as it
        // would be in an editor.
        const std::vector<std::string> b{good, "", line};
        // The first economy is valid, so the error has to come from the second one and carry its
        // label, "rich".
        EXPECT_FALSE(WriteReport({good}, &b, options, out, &error)) << line;
        EXPECT_NE(error.find("rich session line 3:"), std::string::npos) << error;
    }
    std::string error;
    std::ostringstream out;
    // No sessions at all is an error with a message, not an empty table.
    EXPECT_FALSE(WriteReport({}, nullptr, {}, out, &error));
    EXPECT_FALSE(error.empty());
}

// Numbers no session can have: each is refused with the line, the key and the number, before
// the table or the chart meets it.
TEST(EconomyReport, NumbersOutsideASessionsRangeAreNamedWithTheLine) {
    const std::string good = kSessions[0];
    auto with = [&good](const std::string& from, const std::string& to) {
        // Only the first match is replaced. For `"gold":500` that is the session's own total,
        // because it stands before the timeline, whose last sample holds the same text.
        std::string line = good;
        const auto at = line.find(from);
        // If the pattern is gone from the fixture, the returned text is no JSON and the expected
        // message cannot appear. The test then fails and prints the missing pattern, instead of
        // quietly testing an unchanged line.
        return at == std::string::npos ? "not found: " + from : line.replace(at, from.size(), to);
    };
    // Bounds depend on the key: samples and levels must lie within the session's own minutes,
    // counts must be whole and not negative, and minutes must be above 0. With minutes set to 0
    // the samples at 1 and 2 fall outside as well, yet the error must name the minutes.
    const struct {
        std::string line, says;
    } cases[] = {
        {with(R"({"min":1,)", R"({"min":-1e7,)"),
         R"("timeline": "min" is -10000000.0, outside 0 to the session's 2.0 minutes)"},
        {with(R"({"min":2,)", R"({"min":3,)"), R"("min" is 3, outside 0 to the session's)"},
        {with(R"("minutes":2.0)", R"("minutes":0)"), R"("minutes" is 0, outside above 0 to 10080)"},
        {with(R"("minutes":2.0)", R"("minutes":1e9)"), R"("minutes" is 1000000000.0, outside)"},
        {with(R"("games":1)", R"("games":-3)"), R"("games" is -3, outside the whole numbers)"},
        {with(R"("drops":40)", R"("drops":2.5)"), R"("drops" is 2.5, outside the whole numbers)"},
        {with(R"("gold":500)", R"("gold":1e300)"), R"("gold" is 1e+300, outside)"},
        {with(R"("rewarded":2)", R"("rewarded":-1)"), R"("ads": "rewarded" is -1, outside)"},
        {with(R"("money 0.3":1.0)", R"("money 0.3":99)"),
         R"("reachable_min": "money 0.3" is 99, outside 0 to the session's 2.0 minutes)"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::string error;
        EXPECT_FALSE(WriteReport({good, c.line}, nullptr, {}, out, &error)) << c.line;
        // No label is given here, so the message falls back to the default name "A".
        EXPECT_NE(error.find("A session line 2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Reading has to finish before the first byte of the table is written, or a refused file
        // would leave half a report behind.
        EXPECT_TRUE(out.str().empty()) << "no table for a refused file";
    }
}

TEST(EconomyReport, ChartIsTheSameBytesForTheSameInput) {
    brimo::test::TempDir dir;
    const std::vector<std::string> richer{
        Line(0, 1, 400, R"({"rewarded":1})", R"({"money 0.3":0.5,"money 5":null})", kTimeline)};
    const std::string table = Report(kSessions, &richer, (dir / "one.png").string());
    // The table must not depend on the chart's path, so the two runs give equal text as well.
    EXPECT_EQ(Report(kSessions, &richer, (dir / "two.png").string()), table);
    const std::string one = Bytes(dir / "one.png"), two = Bytes(dir / "two.png");
    // Stops here if the chart is missing or tiny, since two empty reads would pass the comparison
    // below.
    ASSERT_GT(one.size(), 1000u);
    EXPECT_EQ(one, two);
    SDL_Surface* image = IMG_Load((dir / "one.png").string().c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 1200);
    EXPECT_EQ(image->h, 1270);
    SDL_FreeSurface(image);
}

// The same players often earn alike in two economies: their lines must not hide each other.
TEST(EconomyReport, TwoEconomiesThatCoincideBothShowTheirLines) {
    brimo::test::TempDir dir;
    // The same sessions serve as both economies, so the medians coincide along the whole chart,
    // the hardest case for telling two lines apart.
    Report(kSessions, &kSessions, (dir / "same.png").string());
    SDL_Surface* image = IMG_Load((dir / "same.png").string().c_str());
    ASSERT_NE(image, nullptr);
    // The loaded PNG may have another pixel layout. RGB24 fixes it at three bytes in the order
    // red, green, blue, which the indices 0 and 2 below rely on. The result is a surface of its
    // own, so the loaded one can be freed at once.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(image);
    ASSERT_NE(rgb, nullptr);
    // Pixels of each economy's hue (the first's blue, the second's orange) in each panel,
    // right of its legend: the pale bands behind the lines are too light to count.
    const int panels[3][2] = {{120, 400}, {520, 780}, {900, 1180}};
    for (const auto& [top, bottom] : panels) {
        int blue = 0, orange = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 400; x < 1160; ++x) {
                // Rows are `pitch` bytes apart, which can be more than width × 3 because of
                // padding.
                const auto* p = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
                // The bytes are promoted to int before subtracting, so the difference can go
                // negative without wrapping. The comparison then adds 1 or 0.
                blue += p[2] - p[0] > 60;
                orange += p[0] - p[2] > 100;
            }
        // The scan is 760 columns wide, so 300 pixels ask for far more than a stray mark but not
        // for a pixel in every column.
        EXPECT_GT(blue, 300) << "the first economy's line, panel at " << top;
        EXPECT_GT(orange, 300) << "the second economy's line, panel at " << top;
    }
    SDL_FreeSurface(rgb);
}

TEST(EconomyReport, ProgressBarShowsTheRateAndTheTimeLeftAndStaysSilentWhenDisabled) {
    std::ostringstream shown, silent;
    // The clock starts at 100, not 0, so elapsed time has to be measured from the bar's
    // construction. It counts seconds, and the bars read it by reference, so adding to it moves
    // their time.
    double now = 100;
    {
        // The constructor already draws the empty bar, without a rate, since nothing is done yet.
        // A total of 30 makes one mark per unit in the 30-wide bar.
        ProgressBar bar(shown, 30, true, [&] { return now; });
        now += 20;
        bar.Advance(10);  // 0.5 a second, 30 a minute: 20 left take 40 s
        now += 100;
        // The rate is an average since the start: 25 in 120 s is 12.5 a minute, and the 5 left
        // take 24 s.
        bar.Advance(15);  // 25 in 120 s
        now += 24;
        bar.Advance(50);  // never past the total; done, in 2:24
        bar.Finish();
        // A second Finish must write nothing; the expected text has a single newline.
        bar.Finish();
        ProgressBar off(silent, 3, false, [&] { return now; });
        off.Advance();
        off.Finish();
    }
    const std::string expected =
        "\r[" + std::string(30, '.') + "] 0/30" + "\r[" + std::string(10, '#') +
        std::string(20, '.') + "] 10/30  30.0/min  0:40 left" + "\r[" + std::string(25, '#') +
        std::string(5, '.') + "] 25/30  12.5/min  0:24 left" +
        // The shorter last line covers the longer one before it.
        "\r[" + std::string(30, '#') + "] 30/30  12.5/min  2:24" + std::string(5, ' ') + "\n";
    // Compared after the inner scope has ended, so output from the bars' destructors would show up
    // here too.
    EXPECT_EQ(shown.str(), expected);
    EXPECT_EQ(silent.str(), "");
}

TEST(EconomyReport, AdsPerMinuteIsEachSessionsPaceOverTheTrailingWindow) {
    // With one session the band's median is simply that session's pace, so the window can be
    // checked directly.
    SessionSet set;
    Session s;
    const double ads[] = {0, 0, 2, 2, 2, 2, 8, 9};  // cumulative, one sample a minute
    for (int m = 0; m < 8; ++m) {
        TimelineSample t;
        t.minute = m;
        t.ads = ads[m];
        s.timeline.push_back(t);
    }
    set.sessions.push_back(s);
    const Band band = AdsRateBand(set);
    // Eight samples enclose seven steps, and each value holds from `x` to `until`.
    ASSERT_EQ(band.median.size(), 7u);
    // Shorter windows at the start, then the last five minutes.
    const double expected[] = {0, 1, 2 / 3.0, 0.5, 0.4, 8 / 5.0, 7 / 5.0};
    // Step 5 ends at minute 6 and looks back to minute 1: (8 − 0) / 5. Step 2 has only three
    // minutes behind it, so it divides by 3, not 5.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(band.x[i], static_cast<double>(i));
        EXPECT_DOUBLE_EQ(band.until[i], static_cast<double>(i + 1));
        EXPECT_DOUBLE_EQ(band.median[i], expected[i]) << "minute " << i;
    }
}

namespace {

// Prices are yuan per thousand, so one rewarded ad adds 0.06 and one banner minute 0.003. The
// values are matched to the fields by position, so their order matters.
const Ecpm kEcpm{60, 30, 15, 3, 25};  // rewarded, interstitial, image, banner minute, splash

// A session line of a newer bot: ads by kind, banner minutes, money withdrawn, one day.
std::string PricedLine(int session, const std::string& ads, double bannerMinutes, int moneyCents,
                       const std::string& withdrawn, const std::string& levels, const std::string& extra = "") {
    // `withdrawn` must bring its own trailing comma, or be empty to leave the key out, and `extra`
    // must start with a comma. The last sample repeats the session's ads and banner minutes, which
    // is why its revenue can be compared with the whole session's.
    return R"({"session":)" + std::to_string(session) + extra +
           R"(,"minutes":3.0,"games":1,"drops":40,"merges":20,"best_score":300,"ads":)" + ads +
           R"(,"packets_offered":3,"packets_opened":2,"money_cents":)" + std::to_string(moneyCents) +
           R"(,"gold":500,"bubbles":1,"withdrawals":{"money":0},)" + withdrawn +
           R"("banner_minutes":)" + std::to_string(bannerMinutes) + R"(,"reachable_min":)" + levels +
           R"(,"errors":0,"timeline":[{"min":0,"money_cents":0,"gold":0,"ads":0,"ads_by_kind":{"reward":0},)"
           R"("banner_minutes":0.0,"withdrawn_cents":0},{"min":3,"money_cents":)" +
           std::to_string(moneyCents) + R"(,"gold":500,"ads":2,"ads_by_kind":)" + ads +
           R"(,"banner_minutes":)" + std::to_string(bannerMinutes) + R"(,"withdrawn_cents":0}]})";
}

}  // namespace

// Revenue is every kind's count at its own eCPM plus the banner's minutes; the second margin
// also takes out an end balance that a withdrawal level would pay at once.
TEST(EconomyReport, RevenueAgainstPayoutsPerSession) {
    // The three banners add nothing by count; banners earn by their minutes alone.
    const std::string ads = R"({"reward":10,"interstitial":2,"image_interstitial":4,"splash":2,"banner":3})";
    // 10 × 60 + 2 × 30 + 4 × 15 + 2 × 25 per thousand, and 20 banner minutes × 3: 0.83 yuan.
    const double revenue = 0.83;
    struct Case {
        const char* what;
        int moneyCents;
        std::string withdrawn, levels;
        std::optional<double> margin, marginIfWithdrawn;
    };
    // `moneyCents` is everything paid in, before withdrawals. In the third case 2.50 paid in less
    // 1.00 withdrawn leaves 1.50, which is enough for the 1 yuan level, so the second margin is
    // 0.83 − 1 − 1.50 = −1.67. In the fourth the 2.50 falls short of the 3 yuan level, and the
    // gold level has no say.
    const Case cases[] = {
        {"a balance under the lowest level stays owed to nobody", 500, R"("withdrawn_cents":0,)",
         R"({"money 100":null,"money 200":null})", revenue, revenue},
        {"a balance at a level counts as paid out", 500, R"("withdrawn_cents":0,)",
         R"({"money 5":2.0,"money 100":null})", revenue, revenue - 5},
        {"withdrawn and the rest of the balance", 250, R"("withdrawn_cents":100,)",
         R"({"money 1":1.0})", revenue - 1, revenue - 1 - 1.5},
        {"the lowest money level decides, not the gold one", 250, R"("withdrawn_cents":0,)",
         R"({"gold 100":1.0,"money 3":null})", revenue, revenue},
        {"a line of an older bot says nothing of withdrawals", 500, "", R"({"money 1":1.0})", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SessionSet set;
        std::string error;
        ASSERT_TRUE(ParseSessions({{"t", {PricedLine(0, ads, 20, c.moneyCents, c.withdrawn, c.levels)}}}, "t", kEcpm,
                                  set, &error))
            << c.what << ": " << error;
        ASSERT_EQ(set.sessions.size(), 1u);
        const Session& s = set.sessions[0];
        ASSERT_TRUE(s.revenue.has_value()) << c.what;
        EXPECT_NEAR(*s.revenue, revenue, 1e-9) << c.what;
        // Presence is compared before the value. These checks do not stop the test, so the guards
        // below keep an empty optional from being read after a mismatch.
        EXPECT_EQ(MarginAfterWithdrawals(s).has_value(), c.margin.has_value()) << c.what;
        EXPECT_EQ(MarginIfWithdrawn(s).has_value(), c.marginIfWithdrawn.has_value()) << c.what;
        if (c.margin && MarginAfterWithdrawals(s)) {
            EXPECT_NEAR(*MarginAfterWithdrawals(s), *c.margin, 1e-9) << c.what;
        }
        if (c.marginIfWithdrawn && MarginIfWithdrawn(s)) {
            EXPECT_NEAR(*MarginIfWithdrawn(s), *c.marginIfWithdrawn, 1e-9) << c.what;
        }
        // The samples are priced alike: the last one holds the whole session's ads.
        ASSERT_EQ(s.timeline.size(), 2u);
        // The fallback of −1 makes a missing revenue fail; with 0 the first sample's check would
        // pass without any price.
        EXPECT_NEAR(s.timeline[1].revenue.value_or(-1), revenue, 1e-9) << c.what;
        EXPECT_NEAR(s.timeline[0].revenue.value_or(-1), 0, 1e-9) << c.what;
    }

    // The table's rows over three sessions, and the CSV of each; unpriced sets show none.
    const std::vector<std::string> lines{
        PricedLine(0, ads, 20, 500, R"("withdrawn_cents":0,)", R"({"money 5":2.0})"),
        PricedLine(1, ads, 20, 250, R"("withdrawn_cents":100,)", R"({"money 1":1.0})"),
        PricedLine(2, R"({"reward":0})", 0, 0, R"("withdrawn_cents":0,)", R"({"money 1":null})"),
    };
    ReportRequest request;
    // The fields are the label, the input files, the prices and the sweep value, which stays empty
    // outside a sweep.
    request.groups.push_back({"t", {{"t", lines}}, kEcpm, {}});
    brimo::test::TempDir dir;
    request.perSessionPath = (dir / "sessions.csv").string();
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(WriteReport(request, out, &error)) << error;
    using Cells = std::vector<std::string>;
    EXPECT_EQ(Cells(Row(out.str(), "ad revenue (yuan)")), Cells({"0.83", "0.17", "0.83"})) << out.str();
    EXPECT_EQ(Cells(Row(out.str(), "withdrawn (yuan)")), Cells({"0.00", "0.00", "0.80"}));
    EXPECT_EQ(Cells(Row(out.str(), "balance at the end (yuan)")), Cells({"1.50", "0.30", "4.30"}));
    // Per session the margins are −4.17, −1.67 and 0, so p10 is −4.17 + 0.2 × 2.50 = −3.67. The
    // median of the margins is not the difference of the other rows' medians.
    EXPECT_EQ(Cells(Row(out.str(), "margin: revenue - withdrawn - withdrawable (yuan)")),
              Cells({"-1.67", "-3.67", "-0.33"}));
    EXPECT_EQ(Bytes(dir / "sessions.csv"),
              "economy,session,days,ad_revenue,paid_in,withdrawn,balance_at_end,withdrawable,"
              "margin_after_withdrawals,margin_if_withdrawn\n"
              "t,0,1,0.83,5.00,0.00,5.00,5.00,0.83,-4.17\n"
              "t,1,1,0.83,2.50,1.00,1.50,1.50,-0.17,-1.67\n"
              "t,2,1,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n");
    // Without prices the revenue row disappears, while withdrawals stay, since they come from the
    // session lines and need no price.
    request.groups[0].ecpm.reset();
    std::ostringstream unpriced;
    ASSERT_TRUE(WriteReport(request, unpriced, &error)) << error;
    EXPECT_TRUE(Row(unpriced.str(), "ad revenue (yuan)").empty());
    EXPECT_FALSE(Row(unpriced.str(), "withdrawn (yuan)").empty());
}

// A player's days become one session whose play time runs on; a level is reached on a day.
TEST(EconomyReport, DaysOfAPlayerMergeIntoOneSession) {
    // Each day has 3 minutes of play, one rewarded ad and one banner minute, so it earns 0.063
    // yuan.
    auto day = [](int session, int d, int cents, const std::string& levels) {
        return PricedLine(session, R"({"reward":1})", 1, cents, R"("withdrawn_cents":0,)", levels,
                          ",\"day\":" + std::to_string(d));
    };
    // Out of order, and split over two files as shards would be.
    const std::vector<SessionLines> files{
        {"a", {day(0, 2, 40, R"({"money 1":1.5})"), day(1, 1, 10, R"({"money 1":null})")}},
        {"b", {day(0, 1, 80, R"({"money 1":null})"), day(1, 2, 10, R"({"money 1":null})"),
               day(0, 3, 5, R"({"money 1":0.0})")}},
    };
    SessionSet set;
    std::string error;
    ASSERT_TRUE(ParseSessions(files, "t", kEcpm, set, &error)) << error;
    EXPECT_TRUE(set.days);
    ASSERT_EQ(set.sessions.size(), 2u);
    const Session& p = set.sessions[0];
    EXPECT_EQ(p.days, 3);
    EXPECT_DOUBLE_EQ(p.minutes, 9);
    EXPECT_DOUBLE_EQ(p.moneyCents, 125);
    EXPECT_NEAR(p.revenue.value_or(0), 3 * (60 + 3) / 1000.0, 1e-9);
    // Reached 1.5 minutes into day 2: 4.5 minutes of play.
    ASSERT_EQ(p.reachableMin.size(), 1u);
    // Day 3 reports the level too, at its minute 0, which would be minute 6 of play. The first day
    // that reached it decides.
    EXPECT_EQ(p.reachableMin[0].second, std::optional<double>(4.5));
    EXPECT_EQ(p.reachedDay[0].second, std::optional<double>(2));
    // Day 1's start, then each day's end, money adding up; a day's own start is not repeated.
    std::vector<std::pair<double, double>> timeline;
    for (const TimelineSample& t : p.timeline) timeline.emplace_back(t.minute, t.moneyCents);
    EXPECT_EQ(timeline, (std::vector<std::pair<double, double>>{{0, 0}, {3, 80}, {6, 120}, {9, 125}}));
    // The two fallbacks differ, so the check also fails when both revenues are missing.
    EXPECT_NEAR(p.timeline.back().revenue.value_or(0), p.revenue.value_or(-1), 1e-9);
    EXPECT_EQ(set.sessions[1].days, 2);

    std::ostringstream out;
    WriteTable(set, nullptr, out);
    using Cells = std::vector<std::string>;
    // Only player 0 reached the level, so its day 2 fills all three cells, while the share in the
    // next row is one of two players.
    EXPECT_EQ(Cells(Row(out.str(), "money 1 reached on day")), Cells({"2", "2", "2"})) << out.str();
    EXPECT_EQ(Cells(Row(out.str(), "money 1 reached by")), Cells({"50", "%"}));
    EXPECT_NE(out.str().find("t (N=2 players)"), std::string::npos);

    struct Bad {
        std::vector<SessionLines> files;
        std::string message;
    };
    const Bad bad[] = {
        {{{"a", {day(0, 1, 1, "{}"), day(0, 3, 1, "{}")}}}, "session 0 lacks day 2"},
        {{{"a", {day(0, 1, 1, "{}")}}, {"b", {day(0, 1, 1, "{}")}}},
         "session 0 day 1 is in a session line 1 and in b session line 1"},
        {{{"a", {day(0, 1, 1, "{}"), PricedLine(1, "{}", 0, 0, "", "{}")}}}, "some session lines carry \"day\""},
        {{{"a", {day(0, 0, 1, "{}")}}}, "a session line 1: \"day\" is not a whole number from 1"},
        {{{"a", {PricedLine(4, "{}", 0, 0, "", "{}")}}, {"b", {"", PricedLine(4, "{}", 0, 0, "", "{}")}}},
         "session 4 is in a session line 1 and in b session line 2"},
    };
    for (const Bad& b : bad) {
        // A fresh set for each case, so nothing read for one can affect the next.
        SessionSet ignored;
        EXPECT_FALSE(ParseSessions(b.files, "t", std::nullopt, ignored, &error)) << b.message;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

// A sweep's table shows every value's figures side by side; its chart is the same bytes for the
// same sessions, with numeric values at their place or other values in a row.
TEST(EconomyReport, SweepTableAndChart) {
    brimo::test::TempDir dir;
    auto request = [&](bool numeric, const std::string& chart) {
        ReportRequest r;
        r.economy = "t";
        r.sweepKey = numeric ? "packetShare" : "variant";
        const char* texts[] = {"0.003", "0.01", "0.03"};
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> lines;
            for (int s = 0; s < 3; ++s)
                lines.push_back(PricedLine(s, R"({"reward":2})", 3, 100 * (i + 1) + s, R"("withdrawn_cents":0,)",
                                           R"({"money 1":null})"));
            // The text is kept beside the number because headings show it as given, such as
            // "packetShare=0.003". Without a number the value can only take its turn in the row.
            SweepValue v{numeric ? texts[i] : std::string("v") + texts[i],
                         numeric ? std::optional<double>(std::stod(texts[i])) : std::nullopt};
            r.groups.push_back({r.sweepKey + "=" + v.text, {{v.text, lines}}, kEcpm, v});
        }
        r.chartPath = (dir / chart).string();
        return r;
    };
    std::string tables[2];
    // Both runs use the numeric sweep and differ only in the chart's file name.
    for (int k = 0; k < 2; ++k) {
        std::ostringstream out;
        std::string error;
        ASSERT_TRUE(WriteReport(request(true, k ? "b.png" : "a.png"), out, &error)) << error;
        tables[k] = out.str();
    }
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_NE(tables[0].find("packetShare=0.003 (N=3)"), std::string::npos) << tables[0];
    EXPECT_NE(tables[0].find("packetShare=0.03 (N=3)"), std::string::npos);
    using Cells = std::vector<std::string>;
    // Three cells for each of the three values, with no column of differences as in a comparison
    // of two economies.
    EXPECT_EQ(Cells(Row(tables[0], "money (yuan)")),
              Cells({"1.01", "1.00", "1.02", "2.01", "2.00", "2.02", "3.01", "3.00", "3.02"}));
    EXPECT_EQ(Bytes(dir / "a.png"), Bytes(dir / "b.png"));
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(WriteReport(request(false, "c.png"), out, &error)) << error;
    // Loading a.png also proves that the byte comparison above did not match two missing files.
    for (const char* chart : {"a.png", "c.png"}) {
        SDL_Surface* image = IMG_Load((dir / chart).string().c_str());
        ASSERT_NE(image, nullptr) << chart;
        EXPECT_EQ(image->w, 1200);
        SDL_FreeSurface(image);
    }
}
