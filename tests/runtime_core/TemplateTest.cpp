/*
 * Parses JSON templates, clones them into a scene and checks what reaches the components and how
 * bad input is treated. Component types are registered by name first; Parse then returns a
 * template or null with an error text, and Clone builds the objects, lets components read their
 * properties in Deserialize and runs OnCreate afterwards. Failures fall into two groups: an
 * unknown key or type makes Parse refuse the whole template, while a known key with a value of the
 * wrong kind gets through and is logged and left out. LogCapture collects the log lines these
 * checks read.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include <fstream>

#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/core/TemplateFormat.h"
#include "tests/support/TempDir.h"
#include "tests/ui_framework/LogCapture.h"

namespace {

struct Label : rt::Component {
    std::string text;
    rt::Color color;
    // The keys read here have to be declared in kLabelKeys, since reading an undeclared one is
    // logged as an error.
    void Deserialize(const rt::TemplateProps& p) override {
        text = p.String("text", "none");
        color = p.GetColor("color");
    }
};

struct Controller : rt::Component {
    Label* title = nullptr;
    rt::SceneObject* button = nullptr;
    std::string titleInOnCreate;
    void Deserialize(const rt::TemplateProps& p) override {
        // The template holds a path string. It resolves to the Label on the named node here, and
        // to the node itself on the next line.
        title = p.Get<Label>("title");
        button = p.Node("button");
    }
    // Copies the text at creation time, so a test can tell whether the reference and the label's
    // own properties were already in place by then.
    void OnCreate() override { titleInOnCreate = title ? title->text : "missing"; }
};

// Registered without a key table, so a property of its own, such as "level", counts as unknown;
// "enabled" is still accepted.
struct Created : rt::Component {
    bool created = false;
    void OnCreate() override { created = true; }
};

// The "none" here repeats the fallback Label::Deserialize passes to String; change the two
// together.
constexpr rt::TemplateKey kLabelKeys[] = {{"text", rt::key::Text, "\"none\"", "what it says"},
                                          {"color", rt::key::Colour, "", "its colour"}};
constexpr rt::TemplateKey kControllerKeys[] = {{"title", rt::key::Node, "", "the label"},
                                               {"button", rt::key::Node, "", "the button"}};

// Called by each test that needs these types, so the tests do not depend on running in a certain
// order. Registering the same name again must therefore be harmless.
void RegisterLabelAndController() {
    rt::RegisterTemplateType<Label>("Label", "A label.", {kLabelKeys});
    rt::RegisterTemplateType<Controller>("Controller", "A controller.", {kControllerKeys});
}

// One reference is written without a leading slash and one with it. The Controller sits on the
// root, so both resolve to nodes below the window.
const char* kWindow = R"({
  "name": "Window", "tag": "UI",
  "components": [{"type": "Controller", "title": "Panel/Title", "button": "/Panel/Ok"}],
  "children": [
    {"name": "Panel", "position": [1, 2, 0], "children": [
      {"name": "Title", "components": [{"type": "Label", "text": "多少钱", "color": "#FF000080"}]},
      {"name": "Ok", "active": false, "scale": [2, 2, 1]}
    ]}
  ]
})";

TEST(TemplateTest, CloneReadsPropertiesAndResolvesReferencesBeforeOnCreate) {
    RegisterLabelAndController();
    rt::Engine engine;
    auto tpl = rt::Template::Parse(kWindow, "Window");
    ASSERT_TRUE(tpl);
    EXPECT_TRUE(tpl->HasComponentType("Label"));
    // No frame runs in this test: properties, references and OnCreate are all finished when Clone
    // returns.
    rt::SceneObject* root = engine.scene().Clone(*tpl);
    EXPECT_EQ(root->name(), "Window(Clone)");
    EXPECT_EQ(root->tag(), "UI");
    auto* ctrl = root->GetComponent<Controller>();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->titleInOnCreate, "多少钱");
    ASSERT_NE(ctrl->button, nullptr);
    // The button is inactive, and the reference to it still resolves.
    EXPECT_FALSE(ctrl->button->activeOwn());
    EXPECT_FLOAT_EQ(ctrl->button->transform().localScale().x, 2);
    EXPECT_FLOAT_EQ(ctrl->title->color.r, 1);
    // The last two hex digits are the alpha: 80 in hex is 128, so the value is 128/255, about
    // 0.502.
    EXPECT_NEAR(ctrl->title->color.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(root->Find("Panel")->transform().position().y, 2);
}

TEST(TemplateTest, BadTemplatesAreRefused) {
    std::string error;
    // Valid JSON, but its top level is an array and not an object. The second case is not JSON at
    // all and shows that the error argument may be omitted.
    EXPECT_EQ(rt::Template::Parse("[1, 2]", "Bad", &error), nullptr);
    EXPECT_NE(error.find("Bad"), std::string::npos);
    EXPECT_EQ(rt::Template::Parse("{oops", "Bad"), nullptr);
}

// True only if every part occurs somewhere in the text, in whatever order; an empty list gives
// true.
bool Says(const std::string& text, std::initializer_list<std::string> parts) {
    for (const std::string& part : parts)
        if (text.find(part) == std::string::npos) return false;
    return true;
}

// A mistyped or unknown key, or an unknown type, keeps the whole template from loading: the
// error names the asset, the node (path of names and place in the JSON) and the key.
TEST(TemplateTest, UnknownKeysAndTypesAreRefusedWithTheAssetThePathAndTheKey) {
    RegisterLabelAndController();
    rt::ComponentRegistry::Register<Created>("Created");
    // Each row pairs a template with the fragments its error must contain. In the node path the
    // root shows as "/" and a child without a name as "Object".
    const struct {
        const char* json;
        std::initializer_list<std::string> named;
    } cases[] = {
        {R"({"children": [{"name": "Panel", "children": [{"name": "Title", "components": [
            {"type": "Controller"}, {"type": "Label", "txt": "hi"}]}]}]})",
         {"UI/Typo", "\"/Panel/Title\"", "children[0].children[0].components[1]", "Label",
          "unknown key \"txt\""}},
        {R"({"children": [{"name": "Panel", "positon": [1, 2]}]})",
         {"UI/Typo", "\"/Panel\"", "(children[0])", "unknown key \"positon\""}},
        {R"({"components": [{"type": "Label", "colour": "#FFFFFF"}]})",
         {"UI/Typo", "\"/\"", "components[0]", "unknown key \"colour\""}},
        {R"({"components": [{"type": "Created", "level": 2}]})",
         {"UI/Typo", "Created component", "unknown key \"level\""}},
        {R"({"children": [{"components": [{"type": "Lable"}]}]})",
         {"UI/Typo", "\"/Object\"", "unknown component type \"Lable\""}},
    };
    brimo::test::TempDir dir;
    // The asset root is global state, so it is remembered here and put back after the loop.
    const std::filesystem::path previous = rt::Assets::Root();
    std::filesystem::create_directories(dir / "UI");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the load below.
        std::ofstream(dir / "UI/Typo.json") << c.json;
        rt::Assets::SetRoot(dir.path());
        // Created anew in each round, so exactly one line is expected per case.
        brimo::test::LogCapture log;
        EXPECT_EQ(rt::Assets::LoadTemplate("UI/Typo"), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].type, rt::LogType::Error);
        EXPECT_TRUE(Says(log.lines[0].message, c.named)) << log.lines[0].message;

        std::string error;
        // The same text is parsed directly as well. The fragments ask for the asset path given as
        // the last argument, and both routes must report the same details.
        EXPECT_EQ(rt::Template::Parse(c.json, "Typo", &error, "UI/Typo"), nullptr);
        EXPECT_TRUE(Says(error, c.named)) << error;
    }
    rt::Assets::SetRoot(previous);

    std::string error;
    std::string many = R"({"components": [{"type": "Label")";
    // Eight unknown keys, k0 to k7: the error spells out the first five, up to k4, and sums up the
    // remaining three.
    for (int i = 0; i < 8; ++i) many += ", \"k" + std::to_string(i) + "\": 1";
    EXPECT_EQ(rt::Template::Parse(many + "}]}", "Many", &error), nullptr);
    EXPECT_TRUE(Says(error, {"\"k0\"", "\"k4\"", "and 3 more"})) << error;
    // The counterpart to the refusals: the general node keys all pass, "enabled" passes though
    // kLabelKeys does not list it, and a position or scale may have two numbers.
    EXPECT_NE(rt::Template::Parse(R"({"components": [{"type": "Label", "text": "ok",
        "enabled": false}], "children": [{"name": "A", "tag": "T", "active": true,
        "position": [1, 2], "rotation": 3, "scale": [1, 1], "children": []}]})",
                                  "Good"),
              nullptr);
}

// A component reading a key its type does not declare could never be given one: the loader
// refuses templates that have it. Such a read is an error in the log.
TEST(TemplateTest, ReadingAnUndeclaredKeyIsLogged) {
    struct Reader : rt::Component {
        void Deserialize(const rt::TemplateProps& p) override {
            p.Float("speed");
            // Asking whether a key exists counts as a read too, so this is the call that gets
            // logged; "speed" above is declared and stays quiet.
            p.Has("sped");
        }
    };
    static constexpr rt::TemplateKey kKeys[] = {{"speed", rt::key::Number, "0", ""}};
    rt::RegisterTemplateType<Reader>("Reader", "", {kKeys});
    rt::Engine engine;
    brimo::test::LogCapture log;
    auto tpl = rt::Template::Parse(R"({"components": [{"type": "Reader", "speed": 2}]})", "R");
    ASSERT_TRUE(tpl);
    engine.scene().Clone(*tpl);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(Says(log.lines[0].message, {"Reader", "\"sped\"", "does not declare"}))
        << log.lines[0].message;
}

struct Numbers : rt::Component {
    int order = 0, low = 0, big = 0, huge = 0;
    float scale = 0;
    void Deserialize(const rt::TemplateProps& p) override {
        order = p.Int("order");
        low = p.Int("low");
        big = p.Int("big");
        huge = p.Int("huge");
        scale = p.Float("scale");
    }
};

// Both fragments must be in the same line, and only lines of type Error count.
bool Logged(const brimo::test::LogCapture& log, const std::string& a, const std::string& b) {
    for (const auto& line : log.lines)
        if (line.type == rt::LogType::Error && line.message.find(a) != std::string::npos &&
            line.message.find(b) != std::string::npos)
            return true;
    return false;
}

// A key of the wrong kind must neither throw through the clone nor keep later clones from
// starting; the log names the template and the key.
TEST(TemplateTest, WronglyTypedKeysAreLoggedAndLeftOut) {
    rt::ComponentRegistry::Register<Created>("Created");
    // The key column is the place in the JSON that the log must name, with array indices counted
    // from 0. The last row has two bad values, of which only the position is looked for.
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"components": [{"type": 1}]})", "components[0].type"},
        {R"({"children": [{"name": 1}]})", "children[0].name"},
        {R"({"children": [{"name": "A", "components": [{"type": "Created", "enabled": "no"}]}]})",
         "children[0].components[0].enabled"},
        {R"({"children": [{"name": "A"}, 7]})", "children[1]"},
        {R"({"components": [3]})", "components[0]"},
        {R"({"components": {"type": "Created"}})", "components"},
        {R"({"children": "A"})", "children"},
        {R"({"tag": 5})", "tag"},
        {R"({"active": "yes"})", "active"},
        {R"({"rotation": "90"})", "rotation"},
        {R"({"position": 1, "scale": {}})", "position"},
    };
    auto good = rt::Template::Parse(R"({"components": [{"type": "Created"}]})", "Good");
    ASSERT_TRUE(good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        brimo::test::LogCapture log;
        rt::Engine engine;
        // Unlike an unknown key, a wrong kind does not stop the parse. The log is searched for the
        // asset path and not for the short name.
        auto bad = rt::Template::Parse(c.json, "2", nullptr, "Ball/2");
        ASSERT_TRUE(bad);
        // This search passes over the same malformed entries, such as a numeric type, so it has to
        // tolerate them just as Clone does.
        EXPECT_NO_THROW(bad->HasComponentType("Created"));
        rt::SceneObject* root = nullptr;
        EXPECT_NO_THROW(root = engine.scene().Clone(*bad));
        ASSERT_NE(root, nullptr);
        // The quotes around the key make the match exact: "components" in quotes does not match an
        // entry for "components[0]".
        EXPECT_TRUE(Logged(log, "Ball/2", std::string("\"") + c.key + "\""));
        // Cloned into the same scene, so creation hooks still held back by the bad clone would
        // show up here as created being false.
        rt::SceneObject* later = engine.scene().Clone(*good);
        EXPECT_TRUE(later->GetComponent<Created>()->created) << "a later clone still starts";
    }
}

TEST(TemplateTest, AChildWithABadNameIsStillBuilt) {
    rt::Engine engine;
    brimo::test::LogCapture log;
    auto tpl = rt::Template::Parse(R"({"children": [{"name": 1, "children": [{"name": "B"}]}]})",
                                   "T");
    rt::SceneObject* root = engine.scene().Clone(*tpl);
    // The numeric name is left out and the child falls back to "Object", with its own children
    // built beneath it.
    EXPECT_NE(root->Find("Object/B"), nullptr);
}

// A clone that fails half-way (here a component whose creation throws) leaves the scene as it
// was: the half-built objects go at the end of the frame and later clones start as usual.
TEST(TemplateTest, AFailedCloneLeavesTheSceneUsable) {
    rt::ComponentRegistry::Register<Created>("Created");
    // This overload takes a factory. It throws while the child is being built, after the root has
    // already got its Created component.
    rt::ComponentRegistry::Register(
        "Explodes", [](rt::SceneObject&) -> rt::Component* { throw std::runtime_error("boom"); });
    rt::Engine engine;
    const std::size_t before = engine.scene().ObjectCount();
    auto bad = rt::Template::Parse(
        R"({"components": [{"type": "Created"}], "children": [{"components": [{"type": "Explodes"}]}]})",
        "Bad");
    EXPECT_THROW(engine.scene().Clone(*bad), std::runtime_error);
    // The search includes inactive objects and still finds nothing, so the half-built root is out
    // of reach even before the frame removes it.
    EXPECT_EQ(engine.scene().FindFirst<Created>(true), nullptr);
    engine.Frame();
    EXPECT_EQ(engine.scene().ObjectCount(), before);
    auto good = rt::Template::Parse(R"({"components": [{"type": "Created"}]})", "Good");
    EXPECT_TRUE(engine.scene().Clone(*good)->GetComponent<Created>()->created);
}

TEST(TemplateTest, NumbersBeyondTheRangeSaturate) {
    static constexpr rt::TemplateKey kKeys[] = {{"order", rt::key::Integer, "0", ""},
                                                {"low", rt::key::Integer, "0", ""},
                                                {"big", rt::key::Integer, "0", ""},
                                                {"huge", rt::key::Integer, "0", ""},
                                                {"scale", rt::key::Number, "0", ""}};
    rt::RegisterTemplateType<Numbers>("Numbers", "", {kKeys});
    rt::Engine engine;
    // The "big" value is 2^64 - 1, which would turn into -1 if simply cast to a signed type, and
    // "huge" is -2^63, whose low 32 bits are all zero. Both must therefore be compared with the
    // int range before they are narrowed.
    auto tpl = rt::Template::Parse(R"({"rotation": 1e300, "components": [{"type": "Numbers",
        "order": 1e20, "low": -1e20, "big": 18446744073709551615, "huge": -9223372036854775808,
        "scale": -1e300}]})",
                                   "N");
    rt::SceneObject* root = engine.scene().Clone(*tpl);
    const auto* n = root->GetComponent<Numbers>();
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(n->order, kMax);
    EXPECT_EQ(n->low, kMin);
    EXPECT_EQ(n->big, kMax);
    EXPECT_EQ(n->huge, kMin);
    // The lowest finite float is expected, not minus infinity.
    EXPECT_EQ(n->scale, -std::numeric_limits<float>::max());
}

TEST(TemplateTest, DeepNestingIsRefused) {
    std::string deep;
    // Builds 30000 nested levels of otherwise well-formed JSON, so depth is the only reason to
    // refuse it. The limit has to yield an ordinary error, since recursion this deep could exhaust
    // the stack.
    for (int i = 0; i < 30000; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 30000; ++i) deep += "]}";
    std::string error;
    EXPECT_EQ(rt::Template::Parse(deep, "Deep", &error), nullptr);
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
}

}  // namespace
