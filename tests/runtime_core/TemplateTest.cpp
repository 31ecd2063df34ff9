#include <gtest/gtest.h>

#include "runtime/app/Engine.h"
#include "runtime/core/Template.h"

namespace {

struct Label : rt::Component {
    std::string text;
    rt::Color color;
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
        title = p.Get<Label>("title");
        button = p.Node("button");
    }
    void OnCreate() override { titleInOnCreate = title ? title->text : "missing"; }
};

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
    rt::ComponentRegistry::Register<Label>("Label");
    rt::ComponentRegistry::Register<Controller>("Controller");
    rt::Engine engine;
    auto tpl = rt::Template::Parse(kWindow, "Window");
    ASSERT_TRUE(tpl);
    EXPECT_TRUE(tpl->HasComponentType("Label"));
    rt::SceneObject* root = engine.scene().Clone(*tpl);
    EXPECT_EQ(root->name(), "Window(Clone)");
    EXPECT_EQ(root->tag(), "UI");
    auto* ctrl = root->GetComponent<Controller>();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->titleInOnCreate, "多少钱");
    ASSERT_NE(ctrl->button, nullptr);
    EXPECT_FALSE(ctrl->button->activeSelf());
    EXPECT_FLOAT_EQ(ctrl->button->transform().localScale().x, 2);
    EXPECT_FLOAT_EQ(ctrl->title->color.r, 1);
    EXPECT_NEAR(ctrl->title->color.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(root->Find("Panel")->transform().position().y, 2);
}

TEST(TemplateTest, BadTemplatesAndUnknownTypes) {
    std::string error;
    EXPECT_EQ(rt::Template::Parse("[1, 2]", "Bad", &error), nullptr);
    EXPECT_NE(error.find("Bad"), std::string::npos);
    EXPECT_EQ(rt::Template::Parse("{oops", "Bad"), nullptr);

    rt::Engine engine;
    auto tpl = rt::Template::Parse(R"({"components": [{"type": "NoSuchType"}]})", "X");
    ASSERT_TRUE(tpl);
    rt::SceneObject* root = engine.scene().Clone(*tpl);
    EXPECT_TRUE(root->components().empty()) << "unknown types are logged and skipped";
}

}  // namespace
