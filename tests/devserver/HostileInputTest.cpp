// Input an attacker on the same machine, or a web page in its browser, could send.

#include <filesystem>

#include "devserver/Database.h"
#include "devserver/ReportStore.h"
#include "devserver/RequestFields.h"
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

// How a request tells the server where its body ends. Length gives the size up front; None and
// Chunked do not, so a limit can only act while the body is read. Gzip announces the packed size,
// which says nothing of the unpacked one.
enum class Framing { Length, None, Chunked, Gzip };

const char* name(Framing f) {
    switch (f) {
        case Framing::Length:
            return "Content-Length";
        case Framing::None:
            return "no Content-Length";
        case Framing::Chunked:
            return "chunked";
        case Framing::Gzip:
            return "gzip";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::string gzip(const std::string& text) {
    std::string out;
    httplib::detail::gzip_compressor z;
    // The true marks this as the last piece, so the stream is finished in this one call. The
    // callback appends whatever output it is handed and returns true to go on.
    z.compress(text.data(), text.size(), true, [&](const char* d, std::size_t n) {
        out.append(d, n);
        return true;
    });
    return out;
}

/// A POST as a client would frame it, with the body sent as `framing` says.
std::string request(const std::string& path, const std::string& body, Framing framing,
                    const std::string& headers = "") {
    // The extra headers go in as they are, ahead of the framing lines, so each of them must bring
    // its own line end.
    std::string out = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    switch (framing) {
        case Framing::Length:
            return out + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        case Framing::None:
            return out + "\r\n" + body;  // the body ends where the connection does
        case Framing::Gzip: {
            const auto packed = gzip(body);
            return out + "Content-Encoding: gzip\r\nContent-Length: " +
                   std::to_string(packed.size()) + "\r\n\r\n" + packed;
        }
        case Framing::Chunked: {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            char size[32];
            for (std::size_t at = 0; at < body.size(); at += 8192) {
                const auto piece = body.substr(at, 8192);
                // A chunk opens with its size in hexadecimal: a full piece of 8192 bytes is
                // announced as 2000. The chunk of size 0 after the loop ends the body, and for an
                // empty body it is the only one.
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                out += size + piece + "\r\n";
            }
            return out + "0\r\n\r\n";
        }
    }
    return out;
}

std::string nested(std::size_t depth) {
    // Takes two bytes a level: a depth of 3 gives [[[]]].
    return std::string(depth, '[') + std::string(depth, ']');
}

/// A legal event of about `size` bytes: whitespace pads it, as JSON allows.
std::string eventOfSize(std::size_t size) {
    std::string e = R"({"eventName":"pad","playerId":"1"})";
    // The comparison keeps the unsigned subtraction from wrapping round; a size smaller than the
    // event gives the event without padding.
    return std::string(size > e.size() ? size - e.size() : 0, ' ') + e;
}

class HostileInputTest : public DevServerFixture {
  protected:
    // The server already runs when a test body begins, so a test that touches the database files
    // has to stop it first.
    void SetUp() override { start(); }
    std::size_t storedEvents() { return admin("/admin/events?limit=1000").size(); }
};

TEST_F(HostileInputTest, DeepNestingIsRefusedInEveryFramingAndTheServerLivesOn) {
    // 30 000 levels fit in 64 KiB; 100 000 do not and meet the size limit first.
    const auto deep = R"({"eventName":"x","extendParams":)" + nested(30'000) + "}";
    const auto deeper = R"({"eventName":"x","extendParams":)" + nested(100'000) + "}";
    for (const auto framing : {Framing::Length, Framing::Gzip, Framing::None, Framing::Chunked}) {
        SCOPED_TRACE(name(framing));
        // The expected answers are the same for gzip, although runs of brackets pack into very
        // little: the limits must apply to the unpacked body.
        EXPECT_EQ(statusOf(raw(request("/report/event", deep, framing))), 400);
        EXPECT_EQ(statusOf(raw(request("/report/event", deeper, framing))), 413);
    }
    // Within the size limit the nesting bound answers, for every body the server reads.
    const std::string justDeep = "{\"userID\":0,\"x\":" + nested(RequestFields::kMaxDepth) + "}";
    // The outer object is a level of its own. With kMaxDepth arrays inside, the body is one level
    // too deep; with one array fewer it meets the bound exactly and must pass.
    const std::string justFine = "{\"userID\":0,\"x\":" + nested(RequestFields::kMaxDepth - 1) + "}";
    for (const char* path : {"/api/login/v2", "/report/event", "/report/login", "/admin/fault"}) {
        auto res = post(path, justDeep);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 400) << path;
        EXPECT_NE(res->body.find("nests deeper"), std::string::npos) << path << res->body;
    }
    EXPECT_EQ(post("/api/login/v2", justFine)->status, 200);
    EXPECT_EQ(storedEvents(), 0u);
    // A login that still gets a player id shows that the server and its database work on after the
    // refusals.
    EXPECT_GE(login("device-B")["id"].get<std::int64_t>(), 100001);
}

TEST_F(HostileInputTest, TheBodyLimitHoldsForEveryFraming) {
    const auto fine = eventOfSize(60 * 1024);
    const auto tooBig = eventOfSize(100 * 1024);
    for (const auto framing : {Framing::Length, Framing::None, Framing::Chunked, Framing::Gzip}) {
        SCOPED_TRACE(name(framing));
        EXPECT_EQ(statusOf(raw(request("/report/event", fine, framing))), 200);
        EXPECT_EQ(statusOf(raw(request("/report/event", tooBig, framing))), 413);
    }
    // 51 KB of gzip that unpacks to 50 MB, and 8 MiB with no end but the connection's: refused
    // (or cut off), never stored. Other paths read no further either.
    const auto bomb = request("/report/event", eventOfSize(50 * 1024 * 1024), Framing::Gzip);
    // Makes sure that the padding shrank to a tiny part of its 50 MiB. Otherwise the request would
    // test plain size and not unpacking.
    EXPECT_LT(bomb.size(), 100u * 1024);
    const std::string endless = request("/report/event", eventOfSize(8 * 1024 * 1024), Framing::None);
    for (const auto& bytes : {bomb, endless, request("/nowhere", tooBig, Framing::None)}) {
        const auto status = statusOf(raw(bytes));
        // The server may close while the client is still sending, and its answer can then be lost,
        // so a status of 0 is accepted beside 413.
        EXPECT_TRUE(status == 413 || status == 0) << status;
    }
    // These are the 60 KiB events accepted above, one for each framing.
    EXPECT_EQ(storedEvents(), 4u);
    stop();
    std::uintmax_t bytes = 0;
    // Adds up the files in the data directory, not just the database, once the server has stopped.
    // Four events of 60 KiB are 240 KiB, so the bound of 2 MiB leaves room for overhead but not
    // for a refused 8 or 50 MiB body.
    for (const auto& f : std::filesystem::directory_iterator(dir_ / "data")) bytes += f.file_size();
    EXPECT_LT(bytes, 2u * 1024 * 1024);
}

TEST_F(HostileInputTest, EachStoredFieldHasALimit) {
    const std::string longText(600, 'a');
    json manyParams = json::object();
    for (int i = 0; i < 65; ++i) manyParams["p" + std::to_string(i)] = "v";
    // Each entry oversteps in one respect only, so that a 400 can be put down to it: a long text,
    // a parameter value of 1025 bytes, a parameter name of 129, or 65 parameters. The last entry
    // sends those 65 as top-level fields, because a login report is checked as a whole.
    const std::pair<const char*, json> refused[] = {
        {"/report/event", {{"eventName", longText}}},
        {"/report/event", {{"eventName", "e"}, {"deviceUDID", longText}}},
        {"/report/event", {{"eventName", "e"}, {"extendParams", {{"k", std::string(1025, 'v')}}}}},
        {"/report/event", {{"eventName", "e"}, {"extendParams", {{std::string(129, 'k'), "v"}}}}},
        {"/report/event", {{"eventName", "e"}, {"extendParams", manyParams}}},
        {"/report/login", {{"OAID", longText}}},
        {"/report/login", manyParams},
    };
    for (const auto& [path, body] : refused) EXPECT_EQ(post(path, body.dump())->status, 400) << body;
    EXPECT_EQ(storedEvents(), 0u);

    // Fields that are no part of the event record are not stored at all.
    post("/report/event", json{{"eventName", "e"}, {"extra", std::string(20000, 'x')}}.dump());
    const auto stored = admin("/admin/events");
    ASSERT_EQ(stored.size(), 1u);
    // Compares the whole object, so a leftover of the extra field would fail here too.
    EXPECT_EQ(stored[0]["body"], json({{"eventName", "e"}}));
}

TEST_F(HostileInputTest, AdminViewsStayCompactAndNeverReSerialiseDeepBodies) {
    // 100 events of about 60 KB each, the most the limits allow.
    json params = json::object();
    for (int i = 0; i < 60; ++i) params["p" + std::to_string(i)] = std::string(1000, 'v');
    const auto event = json{{"eventName", "big"}, {"extendParams", params}}.dump();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(post("/report/event", event)->status, 200);
    auto res = get("/admin/events?limit=100");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Each row may add 200 bytes to the event as it was sent. That is too little for a body shown
    // as an escaped string: the four quotes of each of the 60 parameters would alone add 240.
    EXPECT_LT(res->body.size(), 100 * (event.size() + 200));
    EXPECT_EQ(json::parse(res->body).size(), 100u);

    // A database written before nesting was bounded may hold a deep body: it is shown as text.
    stop();
    {
        // The row goes in through the store because the endpoint refuses such nesting. The inner
        // scope ends the transaction and closes the database before the server opens it again.
        Database db(dir_ / "data" / "devserver.db");
        Database::Transaction tx(db);
        ReportStore(tx).insert({0, "event", "old", "", "", 1, nested(32'000)});
        tx.commit();
    }
    start();
    res = get("/admin/events?limit=1");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // 32 000 levels are 64 000 bytes, and brackets need no escaping in a JSON string, so the row
    // stays below 70 000.
    EXPECT_LT(res->body.size(), 70'000u);
    EXPECT_EQ(json::parse(res->body)[0]["body"], nested(32'000));
}

struct GateCase {
    const char* what;
    const char* method;
    const char* path;
    // Sent exactly as written, Host included, so that a case can leave it out or repeat it. Each
    // line needs its own line end.
    std::string headers;
    int status;
};

TEST_F(HostileInputTest, WebPagesCannotDriveTheServer) {
    // Within this test the name hides the alias for the JSON type and means this header line.
    const std::string json = "Content-Type: application/json\r\n";
    const std::string fault = R"({"path":"/api/cash/v2","kind":"http500","count":5})";
    // The cases pin down which refusal applies: 403 for a missing or foreign Host or a foreign
    // Origin, 400 for a repeated Host even if both are the same, 415 for an admin POST that is not
    // declared as JSON. The last case shows that the collector needs no content type.
    const GateCase cases[] = {
        {"a rebound Host", "GET", "/admin/players", "Host: attacker.example\r\n", 403},
        {"a rebound Host with our port", "GET", "/admin/faults", "Host: attacker.example:8730\r\n",
         403},
        {"no Host", "GET", "/admin/events", "", 403},
        {"a loopback Host, then another", "GET", "/admin/players",
         "Host: 127.0.0.1\r\nHost: attacker.example\r\n", 400},
        {"another Host, then a loopback one", "POST", "/admin/fault",
         "Host: attacker.example\r\nHost: 127.0.0.1\r\n" + json, 400},
        {"two Hosts for the collector", "POST", "/report/event",
         "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", 400},
        {"a foreign Origin", "GET", "/admin/players",
         "Host: 127.0.0.1\r\nOrigin: https://attacker.example\r\n", 403},
        {"a sandboxed page", "POST", "/admin/fault", "Host: localhost\r\nOrigin: null\r\n" + json,
         403},
        {"a form post", "POST", "/admin/fault",
         "Host: 127.0.0.1\r\nContent-Type: text/plain\r\n", 415},
        {"no content type", "POST", "/admin/fault", "Host: 127.0.0.1\r\n", 415},
        {"an event from a page", "POST", "/report/event",
         "Host: 127.0.0.1\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\n", 403},
        {"a login from a page", "POST", "/report/login",
         "Host: 127.0.0.1\r\nOrigin: http://127.0.0.1.attacker.example\r\n", 403},
        {"an error from a page", "POST", "/MusicError",
         "Host: 127.0.0.1\r\nOrigin: http://attacker.example\r\n", 403},
        {"a developer", "POST", "/admin/fault", "Host: [::1]:9\r\n" + json, 200},
        {"a developer's page", "GET", "/admin/faults",
         "Host: localhost:8730\r\nOrigin: http://localhost:8730\r\n", 200},
        {"the game's event", "POST", "/report/event", "Host: 127.0.0.1\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each path gets a body that suits it, so that a refusal comes from the headers. The error
        // report states its length of 5, since a plain C string would end at the first zero byte.
        const std::string body = std::string(c.path) == "/report/event"   ? R"({"eventName":"e"})"
                                 : std::string(c.path) == "/report/login" ? "{}"
                                 : std::string(c.path) == "/MusicError"    ? std::string("t\0\0\0\0", 5)
                                 : std::string(c.method) == "POST"         ? fault
                                                                           : "";
        // Built by hand because request() puts in a loopback Host of its own.
        std::string bytes = std::string(c.method) + " " + c.path + " HTTP/1.1\r\n" + c.headers;
        if (std::string(c.method) == "POST")
            bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        EXPECT_EQ(statusOf(raw(bytes + "\r\n" + body)), c.status);
    }
    // Only the developer's fault is armed, and only the game's event is stored.
    const auto faults = admin("/admin/faults");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0]["count"], 5);
    EXPECT_EQ(storedEvents(), 1u);
}

TEST_F(HostileInputTest, DeviceHeadersAreUsedExactlyAsSent) {
    // Logs in with userID 0, which leaves the device header to tell players apart, and returns the
    // player's id. The request goes out as raw bytes, so no client library can encode or reject
    // the header first.
    const auto playerOf = [&](const std::string& device) {
        const auto answer = raw(request("/api/login/v2", R"({"userID":0})", Framing::Length,
                                        "gamePackage: com.vexa.brimo\r\ndeviceudid: " + device +
                                            "\r\n"));
        EXPECT_EQ(statusOf(answer), 200) << device;
        const auto body = answer.substr(answer.find("\r\n\r\n") + 4);
        return json::parse(body, nullptr, false).value("id", std::int64_t{0});
    };
    // If the server decoded %2D to a hyphen, both names would reach the same player. In the same
    // way a decoded %00 could cut the longer name down to abc.
    const auto encoded = playerOf("dev%2D1");
    EXPECT_NE(playerOf("dev-1"), encoded);
    const auto withZero = playerOf("abc%00xyz");
    EXPECT_NE(playerOf("abc"), withZero);
    EXPECT_EQ(playerOf("dev%2D1"), encoded);
    const auto players = admin("/admin/players");
    // Five logins named four different devices; the repeated one must find its first player again.
    ASSERT_EQ(players.size(), 4u);
    EXPECT_EQ(players[0]["device"], "dev%2D1");

    // The explicit length of 7 keeps the zero byte and the text after it. Control characters, the
    // tab among them, must be refused and not stripped, as stripping could turn one device's name
    // into another's.
    for (const std::string& bad : {std::string("abc\0xyz", 7), std::string("abc\x01"),
                                  std::string("a\tb"), std::string("a\x7f")}) {
        const auto answer = raw(request("/api/login/v2", R"({"userID":0})", Framing::Length,
                                        "gamePackage: com.vexa.brimo\r\ndeviceudid: " + bad +
                                            "\r\n"));
        EXPECT_EQ(statusOf(answer), 400) << json(bad).dump();
    }
    // With two device headers there is no telling which one is meant, so the login is refused.
    const auto twice = raw(request("/api/login/v2", R"({"userID":0})", Framing::Length,
                                   "gamePackage: com.vexa.brimo\r\ndeviceudid: a\r\n"
                                   "deviceudid: b\r\n"));
    EXPECT_EQ(statusOf(twice), 400);
    // Still four: none of the refused logins left a player behind.
    EXPECT_EQ(admin("/admin/players").size(), 4u);
}

}  // namespace
}  // namespace brimo::devserver::test
