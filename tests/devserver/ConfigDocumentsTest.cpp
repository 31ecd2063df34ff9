/*
 * Checks over HTTP how the dev server hands out its configuration documents. The fixture starts
 * the server before each test; the tests then write files into its config folder and compare what
 * a request returns. Since files change while the server runs, the order of writes and requests is
 * part of what is tested. The remaining tests cover the version answer and paths that try to leave
 * the folder.
 */
#include <fstream>

#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

class ConfigDocumentsTest : public DevServerFixture {
  protected:
    void SetUp() override { start(); }
    // The temporary stream closes as the statement ends, so the next request sees the whole text.
    // Writing to an existing name replaces its content.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "config" / name, std::ios::binary) << text;
    }
};

TEST_F(ConfigDocumentsTest, EachLanguageGetsItsDocumentOrTheCommonOne) {
    write("GameConfig_cn.json", R"({"configs":[{"userLabel":"CN"}]})");
    auto res = get("/config/cn/GameConfig.json?v=1.0.0&t=1700000000000");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"configs":[{"userLabel":"CN"}]})");
    // rfind with position 0 tests for a prefix, so a charset after the media type is accepted.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("application/json", 0), 0u);

    // Must come before the common file is written: with it in place, the same request succeeds, as
    // the next check shows.
    EXPECT_EQ(get("/config/en/GameConfig.json?v=1&t=2")->status, 404);  // neither file exists
    write("GameConfig.json", R"({"configs":[{"userLabel":"UserA"}]})");
    EXPECT_EQ(get("/config/en/GameConfig.json?v=1&t=2")->body,
              R"({"configs":[{"userLabel":"UserA"}]})");
    // The common document now exists too, yet the one for the language still comes first.
    EXPECT_EQ(get("/config/cn/GameConfig.json")->body, R"({"configs":[{"userLabel":"CN"}]})");

    write("GameConfig_cn.json", R"({"configs":[]})");  // edits show at the next fetch
    EXPECT_EQ(get("/config/cn/GameConfig.json?t=3")->body, R"({"configs":[]})");
}

// What a script that starts the game asks to know that this server answers on the port.
TEST_F(ConfigDocumentsTest, TheVersionPathNamesTheServer) {
    auto res = get("/version");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // With exceptions turned off, a body that isn't JSON gives a discarded value, which is not an
    // object. The assertion then fails and prints the body.
    const auto answer = nlohmann::json::parse(res->body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << res->body;
    EXPECT_EQ(answer["name"], "brimo-devserver");
    EXPECT_TRUE(answer["version"].is_string());
}

TEST_F(ConfigDocumentsTest, NothingOutsideTheFolderIsReachable) {
    write("GameConfig.json", "{}");
    // Lies one level above the config folder, so its text in an answer would show that a path got
    // out.
    std::ofstream(dir_ / "GameConfig_x.json") << "secret";
    for (const char* path : {"/config/../GameConfig.json", "/config/..%2Fx/GameConfig.json",
                             "/config/a.b/GameConfig.json", "/config//GameConfig.json",
                             "/config/cn/../../GameConfig.json"}) {
        auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_NE(res->body, "secret") << path;
        // The paths needn't all be refused. One may resolve to the common document, but then the
        // body has to be exactly that document.
        if (res->status == 200) {
            EXPECT_EQ(res->body, "{}") << path;
        }
    }
    // A language with a dot in it gets 404 and not the common document, although that file exists
    // here.
    EXPECT_EQ(get("/config/a.b/GameConfig.json")->status, 404);
}

}  // namespace
}  // namespace brimo::devserver::test
