/*
 * Earns a player exactly 1 yuan and checks what a withdrawal does with it: a refusal gives a tip
 * and takes nothing, an accepted one empties the balance and leaves a record. The usual path is
 * start() with oneYuanEconomy(), richPlayer(), withdraw(), then a look at the result through
 * login, record() or the admin view. Replies to the game count in yuan, while packet settings and
 * stored orders count in cents. Further tests search the log and the database files for payout
 * details, which may appear there only masked.
 */
#include <fstream>
#include <sstream>

#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

// These three values can be traced through the masks: three characters become 张**, the eight
// letters before the @ become z and seven stars, and the eleven digits keep the first three and
// last four.
constexpr const char* kName = "张三丰";
constexpr const char* kAccount = "zhangsan@example.com";
constexpr const char* kPhone = "13812345678";

/// A limit of 1 yuan that two packets (0.60 + 0.40) reach exactly.
EconomyConfig oneYuanEconomy() {
    auto e = DevServerFixture::generousEconomy();
    e.cashLimit = 1;
    // Equal bounds leave no random draw: the first packet is 60 cents.
    e.firstPacketMinCents = e.firstPacketMaxCents = 60;
    // With a share of 1.0 and no jitter, the second packet is the whole gap to the limit: 100 - 60
    // = 40 cents.
    e.packetShare = 1.0;
    e.packetJitter = 0;
    e.maxPacketCents = 100;
    return e;
}

class WithdrawalTest : public DevServerFixture {
  protected:
    // Earns device-A's player two packets, each an ad view followed by a cash request, and returns
    // the id. It needs a server started with oneYuanEconomy() and a player without earnings;
    // otherwise the balance check fails.
    std::int64_t richPlayer() {
        const auto id = login("device-A")["id"].get<std::int64_t>();
        for (int i = 0; i < 2; ++i) {
            call("/api/look/ad/v2", {{"userID", id}, {"currentPassedID", -1}});
            call("/api/cash/v2", {{"userID", id}});
        }
        // EXPECT rather than ASSERT, because googletest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_DOUBLE_EQ(login("device-A", id)["sumCash"].get<double>(), 1.0);
        return id;
    }
    // Name, account and phone are all strings, so a swapped pair still compiles. The order is the
    // one used by the fields of Refusal and of both Case structs.
    json withdraw(std::int64_t id, double cashNum, const std::string& name,
                  const std::string& account, const std::string& phone) {
        return call("/api/cash/trigger/v2", {{"userID", id},
                                             {"cashNum", cashNum},
                                             {"aliPayAccount", account},
                                             {"phoneNumber", phone},
                                             {"realName", name}});
    }
    // Returns the raw result instead of parsed JSON, because a player without a withdrawal gets an
    // empty body, which does not parse.
    httplib::Result record(std::int64_t id) {
        return post("/api/cash/record/v2", json{{"userID", id}}.dump());
    }
};

struct Refusal {
    const char* what;
    double cashNum;
    const char* name;
    const char* account;
    const char* phone;
    const char* tip;
};

TEST_F(WithdrawalTest, RefusedWithAChineseTipAndNothingTaken) {
    start(oneYuanEconomy());
    const auto id = richPlayer();
    // Each row spoils a single field of an otherwise acceptable request, so the tip can be traced
    // to one check. The amounts are measured against a balance of 1.00 and a limit of 1: 2.0 is
    // over the first, 0.5 under the second.
    const Refusal cases[] = {
        {"empty name", 1.0, "", kAccount, kPhone, "请输入真实姓名"},
        {"empty account", 1.0, kName, "", kPhone, "请输入支付宝账号"},
        {"10-digit phone", 1.0, kName, kAccount, "1381234567", "请输入正确的手机号"},
        {"11 characters, not all digits", 1.0, kName, kAccount, "1381234567a",
         "请输入正确的手机号"},
        {"more than the balance", 2.0, kName, kAccount, kPhone, "余额不足，暂时无法提现"},
        {"less than the limit", 0.5, kName, kAccount, kPhone, "提现金额需达到1元"},
        {"a name of spaces", 1.0, " \u3000 ", kAccount, kPhone, "请输入真实姓名"},
        {"a name of a byte-order mark", 1.0, "\xEF\xBB\xBF", kAccount, kPhone, "请输入真实姓名"},
        {"a name with a line break", 1.0, "张\n三", kAccount, kPhone, "请输入真实姓名"},
        {"an account of line breaks", 1.0, kName, "\n\r\n", kPhone, "请输入支付宝账号"},
        {"an account of zero-width marks", 1.0, kName, "\u200B\u2060", kPhone, "请输入支付宝账号"},
        {"a phone with a tab", 1.0, kName, kAccount, "138\t12345678", "请输入正确的手机号"},
    };
    // One player serves all rows. That works only while every row is refused: an accepted one
    // would empty the balance and fail the rows after it as well.
    for (const auto& c : cases) {
        const auto reply = withdraw(id, c.cashNum, c.name, c.account, c.phone);
        EXPECT_EQ(reply["isCash"], false) << c.what;
        EXPECT_EQ(reply["TIP"], c.tip) << c.what;
        EXPECT_DOUBLE_EQ(reply["surplusCash"].get<double>(), 1.0) << c.what;
    }
    EXPECT_TRUE(admin("/admin/withdrawals").empty());
    EXPECT_DOUBLE_EQ(login("device-A", id)["sumCash"].get<double>(), 1.0);
}

TEST_F(WithdrawalTest, RefusedWhenTheBalanceIsShortOfTheLimit) {
    start(oneYuanEconomy());
    const auto id = login("device-A")["id"].get<std::int64_t>();
    call("/api/look/ad/v2", {{"userID", id}, {"currentPassedID", -1}});
    call("/api/cash/v2", {{"userID", id}});  // 0.60 of 1
    // The amount itself meets the limit of 1, so the refusal comes from the balance: 0.60 is less
    // than 1.00.
    const auto reply = withdraw(id, 1.0, kName, kAccount, kPhone);
    EXPECT_EQ(reply["isCash"], false);
    EXPECT_EQ(reply["TIP"], "余额不足，暂时无法提现");
}

TEST_F(WithdrawalTest, AcceptedDeductsTheBalanceAndReturnsTheRecord) {
    start(oneYuanEconomy());
    const auto id = richPlayer();
    auto none = record(id);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 200);
    EXPECT_EQ(none->body, "");  // no withdrawal yet: the client shows no record

    const auto reply = withdraw(id, 1.0, kName, kAccount, kPhone);
    EXPECT_EQ(reply["isCash"], true);
    EXPECT_EQ(reply["TIP"], "");
    EXPECT_DOUBLE_EQ(reply["surplusCash"].get<double>(), 0.0);
    const auto uuid = reply["uuid"].get<std::string>();
    // Stops the test before the index below could run past a shorter text. In a 36-character UUID,
    // position 14 follows 8 digits, a dash, 4 digits and a dash, and holds the version, here 4.
    ASSERT_EQ(uuid.size(), 36u);
    EXPECT_EQ(uuid[14], '4');
    EXPECT_DOUBLE_EQ(login("device-A", id)["sumCash"].get<double>(), 0.0);

    auto res = record(id);
    ASSERT_TRUE(res);
    const auto last = json::parse(res->body);
    EXPECT_EQ(last["uuid"], uuid);
    EXPECT_EQ(last["cashNum"], 1);
    // Sent as text and compared exactly with kStartMs, so this holds only while the server's clock
    // does not follow real time.
    EXPECT_EQ(last["createTime"], std::to_string(kStartMs));

    // Spent money cannot be withdrawn twice.
    EXPECT_EQ(withdraw(id, 1.0, kName, kAccount, kPhone)["isCash"], false);
    // Another player has no record.
    const auto other = login("device-B")["id"].get<std::int64_t>();
    auto theirs = post("/api/cash/record/v2", json{{"userID", other}}.dump(), "device-B");
    EXPECT_EQ(theirs->body, "");
}

// What the game is made to send is accepted: details with blanks at their edges (taken
// without them), and the gold window's money buttons, which send the phone "00000000".
TEST_F(WithdrawalTest, AcceptedAsTheGameSendsIt) {
    struct Case {
        const char* what;
        const char* name;
        const char* account;
        const char* phone;
        const char* nameMasked;
        const char* phoneMasked;
    };
    const Case cases[] = {
        {"the red-packet panel", kName, kAccount, kPhone, "张**", "138****5678"},
        {"the gold window's money button", kName, kAccount, "00000000", "张**", "********"},
        {"blank edges", "\xEF\xBB\xBF 张三丰\u00A0", " zhangsan@example.com\u3000", " 13812345678 ",
         "张**", "138****5678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty database: device-A then starts without earnings, and the admin
        // view lists one order rather than those of earlier cases too.
        std::filesystem::remove_all(dir_ / "data");
        start(oneYuanEconomy());
        const auto id = richPlayer();
        const auto reply = withdraw(id, 1.0, c.name, c.account, c.phone);
        EXPECT_EQ(reply["isCash"], true) << reply.dump();
        EXPECT_DOUBLE_EQ(reply["surplusCash"].get<double>(), 0.0);
        const auto orders = admin("/admin/withdrawals");
        ASSERT_EQ(orders.size(), 1u);
        // The blank-edges row expects the same masks as the clean one, which shows that the edges
        // were cut before masking; a mark left in front would have become the visible first
        // character.
        EXPECT_EQ(orders[0]["realName"], c.nameMasked);
        EXPECT_EQ(orders[0]["account"], "z*******@example.com");
        EXPECT_EQ(orders[0]["phoneNumber"], c.phoneMasked);
        // Closes the database before the next pass deletes its directory.
        stop();
    }
}

TEST_F(WithdrawalTest, AbroadVariantAsksForNoPhoneNumber) {
    auto economy = oneYuanEconomy();
    economy.variant = "abroad";
    start(economy);
    const auto id = richPlayer();
    EXPECT_EQ(withdraw(id, 1.0, kName, kAccount, "00000000")["isCash"], true);
}

// Reads the file as raw bytes. One that cannot be opened gives an empty text and no error, so a
// search in it finds nothing.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(WithdrawalTest, PayoutDetailsAreNeitherLoggedNorStoredInFull) {
    start(oneYuanEconomy());
    const auto id = richPlayer();
    withdraw(id, 0.5, kName, kAccount, kPhone);  // refused
    withdraw(id, 1.0, kName, kAccount, kPhone);  // accepted
    // The reply is ignored: this request is here for the traces its details could leave in the log
    // and the database.
    call("/api/gold/cash", {{"userID", id},
                            {"cashId", 1},
                            {"account", kAccount},
                            {"phoneNumber", "00000000"},
                            {"realName", kName}});

    const auto orders = admin("/admin/withdrawals");
    // Three requests but one order: neither the refused withdrawal nor the gold request added one.
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["realName"], "张**");
    EXPECT_EQ(orders[0]["account"], "z*******@example.com");
    EXPECT_EQ(orders[0]["phoneNumber"], "138****5678");
    EXPECT_EQ(orders[0]["kind"], "cash");
    // In cents: the 1.0 yuan withdrawn is stored as 100.
    EXPECT_EQ(orders[0]["amount"], 100);

    stop();  // every request logged, the database closed
    const auto lines = logLines();
    // Without this, an empty log would pass the loop below with nothing searched.
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines)
        for (const char* secret : {kName, "zhangsan", kPhone})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // SQLite may remove the -wal file when the last connection closes; fileText() then gives an
    // empty text and the check still passes.
    for (const char* file : {"devserver.db", "devserver.db-wal"}) {
        const auto bytes = fileText(dir_ / "data" / file);
        for (const char* secret : {kName, "zhangsan", kPhone})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << file << " holds " << secret;
    }
}

TEST_F(WithdrawalTest, ShortDetailsAreMaskedToo) {
    auto economy = oneYuanEconomy();
    economy.variant = "abroad";  // any phone text is accepted, so short ones reach the order
    struct Case {
        const char* name;
        const char* account;
        const char* phone;
        const char* nameMasked;
        const char* accountMasked;
        const char* phoneMasked;
    };
    // A single character is hidden altogether, while 李四 keeps its first. The account wx12345 has
    // no @, so it keeps two characters at each end: 2 + 3 stars + 2 = 7. Phones of 8, 10 and 5
    // digits turn into as many stars.
    const Case cases[] = {
        {"张", "q@example.com", "12345678", "*", "*@example.com", "********"},
        {"李四", "li@example.com", "1381234567", "李*", "l*@example.com", "**********"},
        {"W", "wx12345", "98765", "*", "wx***45", "*****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_ / "data");
        start(economy);
        const auto id = richPlayer();
        ASSERT_EQ(withdraw(id, 1.0, c.name, c.account, c.phone)["isCash"], true);
        const auto orders = admin("/admin/withdrawals");
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0]["realName"], c.nameMasked);
        EXPECT_EQ(orders[0]["account"], c.accountMasked);
        EXPECT_EQ(orders[0]["phoneNumber"], c.phoneMasked);
        stop();
        std::string bytes;
        // Takes whatever files stop() has left in the directory, so the search does not depend on
        // their names.
        for (const auto& f : std::filesystem::directory_iterator(dir_ / "data"))
            bytes += fileText(f.path());
        // Names are not searched for: a single letter such as W can turn up in a database file by
        // chance.
        for (const char* secret : {c.account, c.phone})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace brimo::devserver::test
