/*
 * Checks how a manager class gets its single instance: GetInstance clones the class's template
 * under the "GameManagers" root and returns the component, or logs an error and returns null. The
 * fixture registers the component types, writes the templates to a temporary directory and points
 * the asset root at it before a test asks for a manager. Frames are run where a destroyed object
 * has to be really gone.
 */
#include "ui_framework/GlobalObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runtime/app/Engine.h"
#include "runtime/core/TemplateFormat.h"
#include "tests/support/TempDir.h"
#include "tests/ui_framework/LogCapture.h"

namespace vexa_test {

// Asks for the instance while its own clone is still being made. If GetInstance did not know the
// component by then, it would start another clone from inside the first.
struct LocaleManager : vexa::GlobalObject<LocaleManager> {
    std::string table;
    LocaleManager* seenInOnCreate = nullptr;
    void Deserialize(const rt::TemplateProps& p) override { table = p.String("table"); }
    void OnCreate() override { seenInOnCreate = GetInstance(); }
};
// Has no template file at all, whereas the next two have files that do not yield the manager.
struct NoTemplateManager : vexa::GlobalObject<NoTemplateManager> {};
struct WithoutComponent : vexa::GlobalObject<WithoutComponent> {};
struct Impostor : vexa::GlobalObject<Impostor> {};
struct Unrelated : rt::Component {};

}  // namespace vexa_test

namespace {

using brimo::test::LogCapture;
using vexa_test::LocaleManager;

class GlobalObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static constexpr rt::TemplateKey kKeys[] = {{"table", rt::key::Text, "", ""}};
        rt::RegisterTemplateType<LocaleManager>("LocaleManager", "", {kKeys});
        rt::ComponentRegistry::Register<vexa_test::Unrelated>("Unrelated");
        // A name the template claims for the manager but that builds something else.
        rt::ComponentRegistry::Register<vexa_test::Unrelated>("Impostor");
        // The asset root is global and outlives the test, so the old one is kept for TearDown to
        // put back.
        previousRoot = rt::Assets::Root();
        Write("LocaleManager", R"({"name": "LocaleManager", "components":
            [{"type": "LocaleManager", "table": "en"}], "children": [{"name": "Strings"}]})");
        Write("WithoutComponent", R"({"name": "W", "components": [{"type": "Unrelated"}]})");
        Write("Impostor", R"({"name": "I", "components": [{"type": "Impostor"}]})");
        rt::Assets::SetRoot(dir.path());
    }
    void TearDown() override { rt::Assets::SetRoot(previousRoot); }

    void Write(const std::string& name, const std::string& json) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a template is loaded.
        std::ofstream(dir / (name + ".json")) << json;
    }

    brimo::test::TempDir dir;
    std::filesystem::path previousRoot;
    rt::Engine engine;
    // Must stay below engine: members are initialised in order of declaration.
    rt::Scene& scene = engine.scene();
};

TEST_F(GlobalObjectTest, ClonesTheTemplateOnceUnderGameManagers) {
    LocaleManager* m = LocaleManager::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->table, "en");
    EXPECT_EQ(m->seenInOnCreate, m) << "asked from its own OnCreate, it is not cloned twice";
    rt::SceneObject* root = scene.FindRoot("GameManagers");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(m->object().parent(), root);
    EXPECT_EQ(m->object().name(), "LocaleManager(Clone)");
    EXPECT_EQ(LocaleManager::GetInstance(), m);
    EXPECT_EQ(scene.FindAll<LocaleManager>().size(), 1u);

    // A Ref turns null when its object is destroyed, so this tells a surviving manager from a
    // dangling pointer.
    rt::Ref<LocaleManager> ref(m);
    scene.LoadNewScene();
    EXPECT_EQ(ref, m) << "kept across scene changes";

    scene.Destroy(&m->object());
    // The destroyed manager goes with this frame; the next request must then clone a new one.
    engine.Frame();
    LocaleManager* next = LocaleManager::GetInstance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->object().parent(), root) << "the root is reused";
}

TEST_F(GlobalObjectTest, MissingOrUnfitTemplateIsAnErrorOnEveryCall) {
    LogCapture log;
    const std::size_t objectsBefore = scene.ObjectCount();
    // Calls twice and expects two errors, so a failure that was remembered and then passed over in
    // silence would be caught.
    auto expectNotFound = [&](auto getInstance, const std::string& name) {
        log.lines.clear();
        EXPECT_EQ(getInstance(), nullptr) << name;
        EXPECT_EQ(getInstance(), nullptr) << name;
        ASSERT_EQ(log.lines.size(), 2u) << name;
        for (const auto& line : log.lines) {
            EXPECT_EQ(line.type, rt::LogType::Error);
            EXPECT_NE(line.message.find("vexa_test." + name), std::string::npos) << line.message;
            EXPECT_NE(line.message.find("not found"), std::string::npos) << line.message;
        }
    };
    expectNotFound(&vexa_test::NoTemplateManager::GetInstance, "NoTemplateManager");
    expectNotFound(&vexa_test::WithoutComponent::GetInstance, "WithoutComponent");
    // Counted before the Impostor case, because that one does get cloned: its template names the
    // right type, and the mismatch shows only in what was built. Its clone is gone after the frame
    // below.
    EXPECT_EQ(scene.ObjectCount(), objectsBefore) << "nothing cloned for an unfit template";
    expectNotFound(&vexa_test::Impostor::GetInstance, "Impostor");
    engine.Frame();
    EXPECT_EQ(scene.FindFirst<vexa_test::Unrelated>(), nullptr)
        << "a clone without the manager does not stay";
}

}  // namespace
