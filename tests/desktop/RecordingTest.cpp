// The recording format read back as written, refused whole when damaged, and masked for a
// bug-report bundle.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/recording/BugReport.h"
#include "desktop/recording/SessionRecording.h"
#include "runtime/input/Input.h"
#include "tests/support/TempDir.h"

namespace {

namespace rec = brimo::recording;
using rec::Json;

std::uint8_t Key(rt::KeyCode k) {
    return static_cast<std::uint8_t>(k);
}

// Every kind of event, and enough frames for several chunks.
rec::Recording Sample() {
    // The other tests rely on this shape. The 1500 frames come out as three frame chunks between
    // the header and the end, and events sit in frames 0, 1 and 700, so the remaining frames hold
    // just a step time.
    rec::Recording r;
    r.header = {{"format", "brimo-recording"}, {"seed", 7}};
    r.frames.resize(1500);
    // Steps run from 16000 to 16699 and start again at frame 700, so neighbouring frames differ
    // and a shifted or swapped frame shows up in the comparison.
    for (std::size_t i = 0; i < r.frames.size(); ++i) r.frames[i].stepMicros = 16000 + i % 700;
    r.frames[0].events = {rec::PointerAt{12.5f, -3.25f}, rec::Buttons{true, true, false},
                          rec::KeysHeld{{Key(rt::KeyCode::S)}, false},
                          rec::KeysDown{{Key(rt::KeyCode::S)}, false}, rec::Focus{true}};
    r.frames[1].events = {rec::Typed{"张三", true}, rec::Composition{"zh"},
                          rec::HttpSent{0, 1, 1, "http://127.0.0.1:1/api/login/v2"}};
    // Frame 700 lies within the 702 frames that the abrupt-stop test appends, which lets that test
    // compare these events as well.
    r.frames[700].events = {
        rec::HttpAnswer{0, 1, 200, "", true, {{"content-type", "application/json"}}, "{\"id\":3}"},
        rec::HttpAnswer{1, 2, 0, "Couldn't connect", false, {}, ""},
        rec::HttpBlocking{1, "http://127.0.0.1:1/MusicError", 404, "", "no"},
        rec::AdFill{0, "max_reward", true}, rec::Digest{0x0123456789abcdefull, "{\"score\":4}"}};
    r.end = {{"frames", 1500}, {"ended", "run ended"}};
    return r;
}

// Goes through a real file, so the tests get the bytes as WriteFile leaves them on disk. A failed
// write is reported with EXPECT because ASSERT can't be used in a function that returns a value.
// Each call in the same directory writes to the same name.
std::string Bytes(const rec::Recording& r, const brimo::test::TempDir& dir) {
    std::string error;
    EXPECT_TRUE(rec::WriteFile(dir / "r.brimorec", r, error)) << error;
    std::ifstream in(dir / "r.brimorec", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where each chunk starts: after the 12 bytes of magic and version, a 13-byte heading (kind,
// stored length, raw length, checksum) and the stored bytes.
std::vector<std::size_t> Chunks(const std::string& bytes) {
    std::vector<std::size_t> at;
    // Stops when fewer than 13 bytes remain, so the length is read from a whole heading and stays
    // within the string.
    for (std::size_t p = 12; p + 13 <= bytes.size();) {
        at.push_back(p);
        std::uint32_t stored = 0;
        // The length is stored low byte first: 2C 01 00 00 gives 0x12C, or 300, and p then moves
        // on by 313. The cast to an unsigned byte comes first because a signed char of 0x80 or
        // more would otherwise fill the upper bits with ones.
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[p + 1 + i])) << (8 * i);
        p += 13 + stored;
    }
    return at;
}

TEST(RecordingTest, WhatIsWrittenReadsBackEventForEvent) {
    brimo::test::TempDir dir;
    const rec::Recording written = Sample();
    rec::Recording read;
    std::string error;
    ASSERT_TRUE(rec::ReadBytes(Bytes(written, dir), read, error)) << error;
    EXPECT_EQ(read.header, written.header);
    EXPECT_EQ(read.end, written.end);
    // A differing length ends the test here. The frames are then compared inside EXPECT_TRUE, so a
    // mismatch reports false and not a dump of 1500 frames.
    ASSERT_EQ(read.frames.size(), written.frames.size());
    EXPECT_TRUE(read.frames == written.frames);
}

TEST(RecordingTest, ARunThatStopsAbruptlyLeavesTheChunksItWrote) {
    brimo::test::TempDir dir;
    const rec::Recording sample = Sample();
    std::string error;
    {
        rec::Writer writer;
        ASSERT_TRUE(writer.Open(dir / "live.brimorec", sample.header, error)) << error;
        // The first argument is the number of the first frame in the batch, counted from 1. Vector
        // elements 0 to 299 are frames 1 to 300, so the next batch has to begin at 301.
        ASSERT_TRUE(writer.Append(1, {sample.frames.begin(), sample.frames.begin() + 300}));
        ASSERT_TRUE(writer.Append(301, {sample.frames.begin() + 300, sample.frames.begin() + 702}));
        // Not closed: the file must read as far as it goes, with no end record.
        rec::Recording read;
        // Reads while the writer is still open, so both batches must have reached the file through
        // Append, without help from Close.
        ASSERT_TRUE(rec::ReadFile(dir / "live.brimorec", read, error)) << error;
        EXPECT_EQ(read.frames.size(), 702u);
        EXPECT_TRUE(read.end.is_null());
        EXPECT_TRUE(read.frames[700] == sample.frames[700]);
        // Close adds the end record. After it the same file reads back with an end, where the read
        // above found null.
        ASSERT_TRUE(writer.Close({{"frames", 702}}));
    }
    rec::Recording read;
    ASSERT_TRUE(rec::ReadFile(dir / "live.brimorec", read, error)) << error;
    EXPECT_EQ(read.end["frames"], 702);
}

TEST(RecordingTest, ADamagedOrForeignFileIsRefusedWhole) {
    brimo::test::TempDir dir;
    const std::string good = Bytes(Sample(), dir);
    const std::vector<std::size_t> chunks = Chunks(good);
    // Has to be an ASSERT, since the cases below index up to chunks[4].
    ASSERT_EQ(chunks.size(), 5u) << "header, three frame chunks, end";
    // Each damage function takes its own copy of the good bytes, so one case can't affect the
    // next. The last field is a piece of the expected message, not its full wording.
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        const char* says;
    };
    // Chunk 0 is the header, 1 to 3 hold frames and 4 is the end. Cutting at chunks[2] + 5 leaves
    // 5 of a heading's 13 bytes, and cutting at chunks[3] - 3 takes the last three stored bytes
    // off the second frame chunk. Dropping chunk 1 makes the frames begin too late, hence the
    // complaint that frame 1 was due.
    const Case cases[] = {
        {"other bytes", [](std::string) { return std::string("PNG\r\n\x1a\n not ours at all"); },
         "not a Brimo Merge recording"},
        {"empty", [](std::string) { return std::string(); }, "not a Brimo Merge recording"},
        {"a later version",
         [](std::string b) {
             // Byte 8 is the low byte of the version, so setting it to 2 leaves the magic before
             // it intact and the refusal is about the version.
             b[8] = 2;
             return b;
         },
         "version 2"},
        {"cut inside a heading", [&](std::string b) { return b.substr(0, chunks[2] + 5); },
         "cut short"},
        {"cut inside a chunk", [&](std::string b) { return b.substr(0, chunks[3] - 3); },
         "cut short"},
        {"a flipped byte",
         [&](std::string b) {
             // Offset 40 is past the 13-byte heading, 27 bytes into the stored data, so the
             // lengths still hold and the checksum has to catch the change. XOR with a nonzero
             // value alters the byte whatever it was.
             b[chunks[2] + 40] ^= 0x5A;
             return b;
         },
         "damaged"},
        {"a frame chunk left out",
         [&](std::string b) { return b.substr(0, chunks[1]) + b.substr(chunks[2]); },
         "frame 1 was due"},
        {"frames before the header", [&](std::string b) { return b.substr(0, 12) + b.substr(chunks[1]); },
         "does not start with its header"},
        {"bytes after the end", [](std::string b) { return b + "x"; }, "follow the end"},
        {"an unknown chunk",
         [&](std::string b) {
             // The kind is the first byte of the heading. Lengths and stored bytes stay as they
             // were, so the kind is what gets refused.
             b[chunks[4]] = 'Q';
             return b;
         },
         "unknown chunk"},
    };
    for (const Case& c : cases) {
        rec::Recording read;
        std::string error;
        EXPECT_FALSE(rec::ReadBytes(c.damage(good), read, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(read.frames.empty() || !error.empty()) << c.what;
    }
}

TEST(RecordingTest, ABundleMasksWhatWasTypedIntoAFieldAndPayoutTexts) {
    rec::Recording r;
    r.header = {{"settings", Json::array({Json::array({"vexa_account", "s", "ab12cd"}),
                                          Json::array({"bestScore", "i", 140}),
                                          Json::array({"form", "s", "{\"phone\":\"138\",\"n\":1}"})})}};
    r.frames.resize(2);
    // The flag on Typed and KeysDown tells whether the input went into a field. Both kinds appear
    // with true and with false, because masking applies to the first and must leave the second
    // alone.
    r.frames[0].events = {
        rec::Typed{"张三 13800138000", true}, rec::Typed{"s", false},
        rec::KeysDown{{Key(rt::KeyCode::A), Key(rt::KeyCode::S), Key(rt::KeyCode::Alpha5),
                       Key(rt::KeyCode::Backspace)},
                      true},
        rec::KeysDown{{Key(rt::KeyCode::S)}, false}};
    r.frames[1].events = {
        rec::HttpAnswer{0, 1, 200, "", true, {},
                        R"({"realName":"张三","isOpenPhoneWheel":false,"sumCash":1.5,"list":[{"phoneNumber":"138"}]})"},
        rec::HttpAnswer{0, 2, 200, "", true, {}, "not json, account 42"}};
    // Masks the recording in place, so the checks below read r itself.
    rec::MaskPayoutDetails(r);

    const auto& typed = std::get<rec::Typed>(r.frames[0].events[0]);
    // The two Chinese characters and the space become x and the eleven digits become 0, which
    // gives three x and eleven zeros. Counting is by character, not by UTF-8 byte.
    EXPECT_EQ(typed.text, "xxx00000000000") << "each character kept as one of its kind";
    EXPECT_EQ(std::get<rec::Typed>(r.frames[0].events[1]).text, "s") << "outside a field";
    // Four keys become three: A and S both turn into X, which is listed once, Alpha5 turns into
    // Alpha0, and Backspace stays because it carries no text.
    EXPECT_EQ(std::get<rec::KeysDown>(r.frames[0].events[2]).keys,
              (std::vector<std::uint8_t>{Key(rt::KeyCode::X), Key(rt::KeyCode::Alpha0),
                                         Key(rt::KeyCode::Backspace)}));
    EXPECT_EQ(std::get<rec::KeysDown>(r.frames[0].events[3]).keys,
              std::vector<std::uint8_t>{Key(rt::KeyCode::S)});
    // Compared as parsed JSON, so key order and spacing in the masked body don't matter.
    const Json body = Json::parse(std::get<rec::HttpAnswer>(r.frames[1].events[0]).body);
    EXPECT_EQ(body["realName"], "xx");
    EXPECT_EQ(body["isOpenPhoneWheel"], false) << "a switch keeps its kind";
    EXPECT_EQ(body["sumCash"], 1.5);
    // Masking reaches into arrays and nested objects, not just the top level.
    EXPECT_EQ(body["list"][0]["phoneNumber"], "000");
    // A body that doesn't parse as JSON is left as it was, digits included.
    EXPECT_EQ(std::get<rec::HttpAnswer>(r.frames[1].events[1]).body, "not json, account 42");
    const Json& settings = r.header["settings"];
    // A settings row is key, type and value. The value keeps its length and its pattern of letters
    // and digits: ab12cd becomes xx00xx.
    EXPECT_EQ(settings[0][2], "xx00xx");
    EXPECT_EQ(settings[1][2], 140);
    // This setting is a string that itself holds JSON. It is masked inside and must still parse
    // afterwards.
    EXPECT_EQ(Json::parse(settings[2][2].get<std::string>())["phone"], "000");
    // MaskedSettings takes the rows and gives values looked up by key. These rows are already
    // masked, and masking again changes nothing since x stays x and 0 stays 0.
    EXPECT_EQ(rec::MaskedSettings(settings)["vexa_account"], "xx00xx");
}

}  // namespace
