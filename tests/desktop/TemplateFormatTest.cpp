// The template format as the program has it: every committed template loads against the key
// tables, every component type reads only the keys it declares, and the reference in docs/
// is the one the tables write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/ComponentTypes.h"
#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/TemplateFormat.h"
#include "tests/ui_framework/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Picks the error messages out of a capture in the order they were logged, so warnings and plain
// messages don't fail a test.
std::vector<std::string> Errors(const brimo::test::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines)
        if (line.type == rt::LogType::Error) out.push_back(line.message);
    return out;
}

// Every JSON asset but the configuration documents and the string tables is a template.
std::vector<std::string> CommittedTemplates() {
    std::vector<std::string> out;
    const fs::path root = rt::Assets::Root();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        // Gives the form LoadTemplate takes: relative to the asset root, without extension and
        // with forward slashes, so UI/MainWindow.json becomes UI/MainWindow. The prefix tests
        // below depend on those slashes.
        std::string path = fs::relative(entry.path(), root).replace_extension().generic_string();
        if (path.starts_with("Configs/") || path.starts_with("Lang/")) continue;
        out.push_back(std::move(path));
    }
    // Directory iteration has no fixed order; sorting makes each run visit the templates in the
    // same order.
    std::sort(out.begin(), out.end());
    return out;
}

class TemplateFormatTest : public ::testing::Test {
  protected:
    // Runs once for each test, as gtest builds a new fixture every time, so registration has to
    // bear being repeated. The engine member is already constructed when this body starts.
    TemplateFormatTest() { brimo::RegisterEveryComponentType(); }

    // Clones under an inactive object: components are made and read, none starts.
    void CloneQuietly(const rt::Template& tpl) {
        // The shelf must be inactive before Clone puts anything under it, or the clones would
        // start. It isn't removed here, so shelves add up in the scene until the test's engine
        // goes.
        rt::SceneObject* shelf = engine.scene().CreateObject("Shelf");
        shelf->SetActive(false);
        engine.scene().Clone(tpl, shelf);
    }

    rt::Engine engine;
};

TEST_F(TemplateFormatTest, EveryCommittedTemplateLoadsAndClonesWithoutAnError) {
    const std::vector<std::string> templates = CommittedTemplates();
    // Guards against a wrong or nearly empty asset root, with which the loop below would pass
    // having checked little or nothing.
    for (const char* expected : {"UI/MainWindow", "Ball/11", "RedPacket/RedEnvelope"})
        EXPECT_NE(std::find(templates.begin(), templates.end(), expected), templates.end())
            << expected << " under " << rt::Assets::Root();
    for (const std::string& path : templates) {
        SCOPED_TRACE(path);
        // A new capture for each template ties an error to the path in the trace. The cache is
        // cleared so that the load does its work, and logs its errors, within this capture.
        brimo::test::LogCapture log;
        rt::Assets::ClearCache();
        auto tpl = rt::Assets::LoadTemplate(path);
        ASSERT_NE(tpl, nullptr) << ::testing::PrintToString(Errors(log));
        CloneQuietly(*tpl);
        // Checked after cloning, because some errors appear only when the components read their
        // keys and not when the template loads.
        EXPECT_EQ(Errors(log), std::vector<std::string>{});
    }
}

TEST_F(TemplateFormatTest, EveryTypeIsDescribedAndReadsOnlyTheKeysItDeclares) {
    const std::vector<std::string> types = rt::ComponentRegistry::Types();
    // The loop below can check only what is registered, so a type whose registration went missing
    // would slip by. These names catch that.
    for (const char* layer :
         {"UiRect", "BallBase", "RedEnvelopeManager", "NativeADSizeCalc", "NativeTip"})
        EXPECT_NE(std::find(types.begin(), types.end(), layer), types.end()) << layer;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        const rt::TemplateType* declared = rt::TemplateFormat::Of(type);
        ASSERT_NE(declared, nullptr) << "registered without its keys";
        EXPECT_FALSE(declared->about.empty());
        for (const rt::TemplateKey& k : declared->keys) {
            EXPECT_FALSE(k.kind.empty()) << k.name;
            EXPECT_FALSE(k.meaning.empty()) << k.name;
        }
        brimo::test::LogCapture log;
        // Builds the smallest template for the type, such as {"components": [{"type": "UiRect"}]}.
        // It sets no other key, so a complaint about an undeclared key comes from what the
        // component tries to read.
        auto tpl = rt::Template::Parse(R"({"components": [{"type": ")" + type + R"("}]})", type);
        ASSERT_NE(tpl, nullptr);
        CloneQuietly(*tpl);
        // Other errors are let through, since a component with no keys set may have reason to
        // complain. Only reading an undeclared key fails here.
        for (const std::string& error : Errors(log))
            EXPECT_EQ(error.find("does not declare"), std::string::npos) << error;
    }
}

TEST_F(TemplateFormatTest, TheReferenceInDocsIsTheOneTheKeyTablesWrite) {
    const fs::path file = fs::path(BRIMO_SOURCE_DIR) / "docs" / "template-format.md";
    // Opened as binary so that the comparison is byte for byte, line endings included.
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::ostringstream committed;
    committed << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps both documents out of the failure output, leaving the
    // command that rewrites the reference easy to see.
    EXPECT_TRUE(committed.str() == rt::TemplateFormat::Reference())
        << file << " is out of date: write it again with build/<preset>/tools/"
        << "brimo_template_reference " << file;
}

}  // namespace
