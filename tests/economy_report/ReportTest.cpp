#include <gtest/gtest.h>

#include <sstream>

#include "economy/report/Report.h"
#include "economy/report/Sessions.h"

using namespace brimo::economy;

TEST(EconomyReport, Smoke) {
    std::vector<std::string> lines{
        R"({"economy":"default","session":0,"seed":1,"minutes":20.0,"games":3,"drops":412,"merges":230,"best_score":1234,"ads":{"rewarded":15,"interstitial":4},"packets_offered":17,"packets_opened":15,"money_cents":455,"gold":5300,"bubbles":7,"withdrawals":{"money":0,"gold":0},"reachable_min":{"money 0.3":2.5,"money 1":11.0,"money 5":null},"errors":0,"timeline":[{"min":0,"money_cents":0,"gold":0,"ads":0},{"min":1,"money_cents":30,"gold":40,"ads":2}]})",
        R"({"economy":"default","session":1,"seed":2,"minutes":20.0,"games":4,"drops":400,"merges":220,"best_score":1000,"ads":{"rewarded":12,"splash":1},"packets_offered":14,"packets_opened":12,"money_cents":300,"gold":4000,"bubbles":5,"withdrawals":{"money":1,"gold":0},"reachable_min":{"money 0.3":3.5,"money 1":null,"money 5":null},"errors":1,"timeline":[{"min":0,"money_cents":0,"gold":0,"ads":0},{"min":1,"money_cents":20,"gold":30,"ads":1}]})"};
    std::ostringstream out;
    std::string error;
    ReportOptions options;
    options.labelA = "default";
    options.labelB = "rich";
    EXPECT_TRUE(WriteReport(lines, nullptr, options, out, &error)) << error;
    std::cout << out.str();
    std::ostringstream out2;
    EXPECT_TRUE(WriteReport(lines, &lines, options, out2, &error)) << error;
    std::cout << out2.str();
}
