/*
 * Checks how a component singleton comes into being and goes away. GetInstance either creates the
 * manager under a shared "UIFramework" root or returns one already placed in the scene, and
 * DestroyInstance lets the next access create another. Destruction is only completed by
 * engine.Frame(), so tests look at the state both before and after a frame.
 */
#include "ui_framework/ComponentSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/app/Engine.h"

namespace vexa_test {

// Init calls of every test manager; each test starts it at 0.
inline int inits = 0;

// Each N is a type of its own with its own singleton state, so every test uses numbers no other
// test uses.
template <int N>
struct UIManager : vexa::uiframework::ComponentSingleton<UIManager<N>> {
    bool initRan = false;
    void Init() override {
        ++inits;
        initRan = true;
    }
};

}  // namespace vexa_test

namespace {

using vexa_test::UIManager;

class ComponentSingletonTest : public ::testing::Test {
  protected:
    ComponentSingletonTest() { vexa_test::inits = 0; }

    rt::Engine engine;
    rt::Scene& scene = engine.scene();

    // Counts matches because FindRoot returns a single object and could not reveal a duplicate
    // root.
    long RootsNamed(std::string_view name) const {
        return std::count_if(scene.roots().begin(), scene.roots().end(),
                             [&](rt::SceneObject* r) { return r->name() == name; });
    }
};

TEST_F(ComponentSingletonTest, CreatesManagersUnderOneKeptUIFrameworkRoot) {
    UIManager<1>* a = UIManager<1>::GetInstance();
    UIManager<2>* b = UIManager<2>::GetInstance();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->initRan) << "Init ran before GetInstance returned";
    EXPECT_EQ(a->object().name(), "UIManager<1>");
    EXPECT_EQ(RootsNamed("UIFramework"), 1);
    rt::SceneObject* root = scene.FindRoot("UIFramework");
    EXPECT_EQ(a->object().parent(), root);
    EXPECT_EQ(b->object().parent(), root);
    EXPECT_EQ(UIManager<1>::GetInstance(), a);
    EXPECT_EQ(vexa_test::inits, 2) << "one Init for each";

    // A Ref compares equal to null once its object is destroyed, which the raw pointer could not
    // show.
    rt::Ref<UIManager<1>> ref(a);
    scene.LoadNewScene();
    EXPECT_EQ(ref, a) << "kept across scene changes";
}

TEST_F(ComponentSingletonTest, ASecondComponentOnAnotherObjectTakesThatObjectDown) {
    UIManager<3>* instance = UIManager<3>::GetInstance();
    rt::Ref<rt::SceneObject> other(scene.CreateObject("Other"));
    // The object is only marked here and still exists until the frame below, when the Ref turns
    // null.
    other->AddComponent<UIManager<3>>();
    EXPECT_EQ(vexa_test::inits, 1) << "Init is not called for the rejected component";
    EXPECT_TRUE(other->IsDestroyPending());
    engine.Frame();
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(UIManager<3>::GetInstance(), instance);
}

TEST_F(ComponentSingletonTest, AdoptsAPlacedComponentWithoutCreatingTheRoot) {
    rt::SceneObject* placed = scene.CreateObject("Placed");
    auto* m = placed->AddComponent<UIManager<4>>();
    EXPECT_TRUE(m->initRan);
    EXPECT_EQ(UIManager<4>::GetInstance(), m);
    EXPECT_EQ(scene.FindRoot("UIFramework"), nullptr);
}

TEST_F(ComponentSingletonTest, DestroyInstanceForgetsItAndTheNextAccessCreatesAnother) {
    UIManager<5>::DestroyInstance();  // none yet: nothing happens
    UIManager<5>* first = UIManager<5>::GetInstance();
    rt::Ref<rt::SceneObject> firstObj(&first->object());
    UIManager<5>::DestroyInstance();
    UIManager<5>* second = UIManager<5>::GetInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the old one is pending destruction and not found";
    engine.Frame();
    EXPECT_EQ(firstObj, nullptr);
    // Finishing the destruction of the first manager must not clear the registration of the
    // second.
    EXPECT_EQ(UIManager<5>::GetInstance(), second);
    EXPECT_EQ(RootsNamed("UIFramework"), 1);
    EXPECT_EQ(vexa_test::inits, 2);
}

}  // namespace
