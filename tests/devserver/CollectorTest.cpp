/*
 * Checks how the collector takes in events, logins and framed error reports, and what it keeps of
 * them. Most bodies are posted to a running server, and the admin list, newest first, shows what
 * was stored. Error texts are wrapped by shortFrame or longFrame, and the server has to undo that
 * before it can read fields from them. Device identifiers must be masked both in the admin list
 * and in the data files.
 */
#include <cstring>
#include <fstream>
#include <iterator>

#include "devserver/Collector.h"
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

constexpr const char* kUdid = "udid-7f3a9c2e";
// Masking keeps the length and the first and last two characters: 13 characters become 2, then 9
// asterisks, then 2.
constexpr const char* kUdidMasked = "ud*********2e";

std::string shortFrame(const std::string& text) {
    return text + std::string(4, '\0');
}

// The long form is two zero bytes, a big-endian 32-bit length, the text and two zero bytes. The
// length counts the whole frame, so a text of 40000 bytes gives 40008, sent as 00 00 9C 48.
std::string longFrame(const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size() + 8);
    std::string out(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    return out + text + std::string(2, '\0');
}

// Pads the stack trace line until the text has exactly the given size. The fixed part takes 94
// bytes and the last newline one, so a size below 95 would wrap the unsigned subtraction; 100
// leaves room for five padding characters.
std::string errorReport(std::size_t size) {
    std::string text =
        "APPIdentifier:x\nUDID:" + std::string(kUdid) + "\nErrorCondition:NullReference in BallManager\n"
        "ErrorStackTrace";
    text += std::string(size - text.size() - 1, 's') + "\n";
    return text;
}

class CollectorTest : public DevServerFixture {
  protected:
    void SetUp() override { start(); }
};

TEST_F(CollectorTest, EventsAndLoginsAreStoredForInspection) {
    const json event = {{"eventName", "clickBubblePlane"},
                        {"version", "1.0.0"},
                        {"gamePackage", kPackage},
                        {"clientTime", kStartMs},
                        {"deviceUDID", kUdid},
                        {"userType", ""},
                        {"playerId", "100001"},
                        {"extendParams", {{"playerGold", "30"}, {"playerMoney", "0.5"}}}};
    EXPECT_EQ(post("/report/event", event.dump(), "")->status, 200);
    const json loginRecord = {
        {"device", "android"}, {"deviceUDID", kUdid}, {"playerId", "100001"}};
    EXPECT_EQ(post("/report/login", loginRecord.dump(), "")->status, 200);

    const auto all = admin("/admin/events");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["kind"], "login");  // newest first
    EXPECT_EQ(all[1]["kind"], "event");
    EXPECT_EQ(all[1]["name"], "clickBubblePlane");
    EXPECT_EQ(all[1]["device"], kUdidMasked);
    EXPECT_EQ(all[1]["playerId"], "100001");
    // Apart from the identifier the body must come back as it was sent, empty fields and nested
    // ones included.
    auto stored = event;
    stored["deviceUDID"] = kUdidMasked;
    EXPECT_EQ(all[1]["body"], stored);
    EXPECT_EQ(admin("/admin/events?kind=event&limit=5").size(), 1u);
}

TEST_F(CollectorTest, ErrorReportsAreUnframedInBothForms) {
    for (const std::size_t size : {std::size_t{100}, std::size_t{40000}}) {
        const auto text = errorReport(size);
        const auto body = size == 100 ? shortFrame(text) : longFrame(text);
        EXPECT_EQ(body.size(), size == 100 ? 104u : 40008u);
        EXPECT_EQ(post("/MusicError", body, "")->status, 200);
        // On the second pass two errors are stored; limit=1 picks the newest, the one just sent.
        const auto stored = admin("/admin/events?kind=error&limit=1");
        ASSERT_EQ(stored.size(), 1u);
        auto masked = text;
        masked.replace(masked.find(kUdid), std::strlen(kUdid), kUdidMasked);
        EXPECT_EQ(stored[0]["body"], masked);
        EXPECT_EQ(stored[0]["name"], "NullReference in BallManager");
        EXPECT_EQ(stored[0]["device"], kUdidMasked);
    }
}

TEST_F(CollectorTest, BrokenFramesAreRefused) {
    const auto text = errorReport(40000);
    auto wrongLength = longFrame(text);
    // Byte 5 is the low byte of the length: 0x48 becomes 0x49, so the header claims 40009 bytes
    // where the body has 40008.
    wrongLength[5] = static_cast<char>(wrongLength[5] + 1);
    auto noTrailer = longFrame(text);
    noTrailer.back() = 'x';
    const std::string cases[] = {text.substr(0, 100),             // short, no zero bytes
                                 text.substr(0, 100) + "\0\0\0",  // three zero bytes only
                                 wrongLength, noTrailer, shortFrame("\xff\xfe broken UTF-8")};
    for (const auto& body : cases) EXPECT_EQ(post("/MusicError", body, "")->status, 400);
    EXPECT_TRUE(admin("/admin/events").empty());
}

TEST_F(CollectorTest, DeviceIdentifiersAreStoredMaskedOnly) {
    const json loginRecord = {{"device", "android"},       {"deviceIdfa", "a1b2c3d4e5f60718"},
                              {"deviceUDID", kUdid},        {"AndroidID", "a1b2c3d4e5f60718"},
                              {"IMEI", "861234567890123"}, {"OAID", "oaid-0f1e2d3c4b5a"},
                              {"playerId", "100001"}};
    EXPECT_EQ(post("/report/login", loginRecord.dump(), "")->status, 200);
    const std::string report = "APPIdentifier:x\nUDID:" + std::string(kUdid) +
                               "\nIDFA:a1b2c3d4e5f60718\nIMEI:861234567890123\nErrorCondition:e\n";
    EXPECT_EQ(post("/MusicError", shortFrame(report), "")->status, 200);

    const auto stored = admin("/admin/events");
    ASSERT_EQ(stored.size(), 2u);
    // The login was posted before the error report, so it is the older entry, at index 1.
    const auto& login = stored[1]["body"];
    EXPECT_EQ(login["deviceIdfa"], "a1************18");
    EXPECT_EQ(login["AndroidID"], "a1************18");
    EXPECT_EQ(login["IMEI"], "86***********23");
    EXPECT_EQ(login["OAID"], "oa*************5a");
    EXPECT_EQ(login["deviceUDID"], kUdidMasked);
    EXPECT_EQ(login["device"], "android");
    EXPECT_EQ(stored[1]["device"], kUdidMasked);
    EXPECT_EQ(stored[0]["body"], "APPIdentifier:x\nUDID:" + std::string(kUdidMasked) +
                                     "\nIDFA:a1************18\nIMEI:86***********23"
                                     "\nErrorCondition:e\n");
    // The admin list alone could not show whether masking happens before storage or on reading, so
    // the raw files are searched too. The server is stopped first so that it is not writing them
    // meanwhile.
    stop();
    std::string bytes;
    for (const auto& f : std::filesystem::directory_iterator(dir_ / "data")) {
        std::ifstream in(f.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    for (const char* id : {"a1b2c3d4e5f60718", "861234567890123", "oaid-0f1e2d3c4b5a", kUdid})
        EXPECT_EQ(bytes.find(id), std::string::npos) << id;
}

TEST(CollectorFrameTest, UnframeIsTheInverseOfBothForms) {
    EXPECT_EQ(Collector::unframe(shortFrame("abc")), "abc");
    // Four zero bytes are a valid frame around an empty text, which is not the same as nullopt,
    // the answer below for a body too short to be a frame.
    EXPECT_EQ(Collector::unframe(shortFrame("")), "");
    const std::string big(32764, 'q');  // the first size that takes the long form
    EXPECT_EQ(Collector::unframe(longFrame(big)), big);
    EXPECT_EQ(Collector::unframe(std::string(3, '\0')), std::nullopt);
}

}  // namespace
}  // namespace brimo::devserver::test
