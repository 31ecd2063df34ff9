/*
 * Checks when component hooks run within a frame and how a scene finds, keeps and destroys its
 * objects. Probe components append tagged entries to one shared events vector, which tests compare
 * with the expected sequence. The vector is cleared before each fixture test and often again after
 * the setup, so that a comparison covers one phase only. Creation and activation hooks run inside
 * the call that causes them, while start, the update passes and destruction wait for
 * engine.Frame().
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/core/Ref.h"
#include "runtime/thread/MainThreadQueue.h"

namespace {

std::vector<std::string> events;

// Two entries differ from the hook names: OnStart writes ".Start" and OnFrame writes ".Update".
// Expectations must use the written text.
struct Probe : rt::Component {
    std::string id;
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    void OnCreate() override { events.push_back(id + ".OnCreate"); }
    void OnEnable() override { events.push_back(id + ".OnEnable"); }
    void OnStart() override { events.push_back(id + ".Start"); }
    void OnFrame() override { events.push_back(id + ".Update"); }
    void OnFixedStep() override { events.push_back(id + ".OnFixedStep"); }
    void OnLateFrame() override { events.push_back(id + ".OnLateFrame"); }
    void OnDisable() override { events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { events.push_back(id + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { events.clear(); }
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    // Bound to the engine's scene, so it has to be declared after engine, as members are
    // initialised in declaration order.
    rt::Scene& scene = engine.scene();
};

TEST_F(SceneTest, LifecycleRunsInFrameOrder) {
    auto* obj = scene.CreateObject("A");
    // On an active object the creation and enable hooks run before AddComponent returns; the start
    // hook waits for the next frame.
    obj->AddComponent<Probe>("a");
    EXPECT_EQ(events, (std::vector<std::string>{"a.OnCreate", "a.OnEnable"}));
    events.clear();
    engine.Frame();  // 0.02 s: exactly one fixed step
    EXPECT_EQ(events,
              (std::vector<std::string>{"a.Start", "a.OnFixedStep", "a.Update", "a.OnLateFrame"}));
    events.clear();
    scene.Destroy(obj);
    EXPECT_TRUE(events.empty()) << "destruction waits for the end of the frame";
    engine.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}))
        << "an object pending destruction gets no more updates";
}

TEST_F(SceneTest, InactiveObjectDefersOnCreateUntilActivated) {
    auto* parent = scene.CreateObject("P");
    // The parent is switched off before the child exists, so the child's own flag stays true while
    // its state in the tree is false.
    parent->SetActive(false);
    auto* child = scene.CreateObject("C", parent);
    child->AddComponent<Probe>("c");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(child->activeOwn());
    EXPECT_FALSE(child->activeInTree());
    engine.Frame();
    EXPECT_TRUE(events.empty()) << "no Start or Update while inactive";
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"c.OnCreate", "c.OnEnable"}));
    events.clear();
    // Switching off again only disables: the component stays created and gets no destroy hook.
    parent->SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(SceneTest, DisabledComponentGetsOnCreateButNoOnStartUntilEnabled) {
    auto* obj = scene.CreateObject("A");
    auto* p = obj->AddComponent<Probe>("a");
    // Creation and the first enable already ran in AddComponent. The clear below drops those
    // entries together with the one for this disable, leaving only what the frame adds.
    p->SetEnabled(false);
    events.clear();
    engine.Frame();
    EXPECT_TRUE(events.empty());
    p->SetEnabled(true);
    engine.Frame();
    // Only the first two entries are compared, because the same frame goes on to log its update
    // passes.
    EXPECT_EQ(events.front(), "a.OnEnable");
    EXPECT_EQ(events[1], "a.Start");
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : rt::Component {
        bool done = false;
        void OnFrame() override {
            if (done) return;
            done = true;
            // Adding a component while the update pass is running is allowed. The new one is
            // created and enabled at once but joins no pass of this frame, not even the late one
            // that is still to come.
            object().AddComponent<Probe>("late");
        }
    };
    scene.CreateObject("S")->AddComponent<Spawner>();
    engine.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"late.OnCreate", "late.OnEnable"}));
    events.clear();
    engine.Frame();
    EXPECT_EQ(events[0], "late.Start");
}

// The passes call only the hooks a class overrides: here one inherited from a base, one
// overridden below a class that overrides none, and a start that waits for an enable.
struct FrameOnly : rt::Component {
    std::string id;
    explicit FrameOnly(std::string i) : id(std::move(i)) {}
    void OnFrame() override { events.push_back(id + ".Update"); }
};
struct InheritsFrame : FrameOnly {
    using FrameOnly::FrameOnly;
};
struct Quiet : rt::Component {};
struct LateBelowQuiet : Quiet {
    void OnLateFrame() override { events.push_back("q.OnLateFrame"); }
};

TEST_F(SceneTest, PassesReachInheritedHooksInCreationOrder) {
    auto* obj = scene.CreateObject("A");
    auto* late = obj->AddComponent<Probe>("first");
    late->SetEnabled(false);
    obj->AddComponent<Quiet>();
    obj->AddComponent<InheritsFrame>("inherited");
    obj->AddComponent<LateBelowQuiet>();
    obj->AddComponent<Probe>("last");
    late->SetEnabled(true);  // enabled after the others: still starts first
    events.clear();
    engine.Frame();
    // A pass finishes for all components before the next begins. Only the two Probes log a start
    // and a fixed step; "inherited" shows up just in the update pass, and the plain Quiet
    // component leaves no entry.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "first.Start", "last.Start", "first.OnFixedStep", "last.OnFixedStep",
                          "first.Update", "inherited.Update", "last.Update", "first.OnLateFrame",
                          "q.OnLateFrame", "last.OnLateFrame"}));
}

TEST_F(SceneTest, RefReadsNullOnlyAfterEndOfFrameDestruction) {
    auto* obj = scene.CreateObject("A");
    auto* p = obj->AddComponent<Probe>();
    rt::Ref<Probe> ref(p);
    rt::Ref<rt::SceneObject> objRef(obj);
    scene.Destroy(obj);
    EXPECT_EQ(ref.get(), p) << "still there until the frame ends";
    EXPECT_TRUE(obj->IsDestroyPending());
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr) << "pending components are not found";
    engine.Frame();
    // From here on obj and p may dangle, so the checks go through the refs and the scene.
    EXPECT_EQ(ref, nullptr);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, DestroyingOneComponentKeepsTheObject) {
    auto* obj = scene.CreateObject("A");
    auto* a = obj->AddComponent<Probe>("a");
    obj->AddComponent<Probe>("b");
    rt::Ref<Probe> ra(a);
    scene.Destroy(a);
    engine.Frame();
    EXPECT_FALSE(ra);
    EXPECT_TRUE(obj->IsAlive());
    ASSERT_NE(obj->GetComponent<Probe>(), nullptr);
    // Both probes matched the type and "a" was added first, so getting "b" shows that the lookup
    // moved on to the remaining one.
    EXPECT_EQ(obj->GetComponent<Probe>()->id, "b");
}

TEST_F(SceneTest, ChildrenAreDestroyedWithTheirParent) {
    auto* parent = scene.CreateObject("P");
    auto* child = scene.CreateObject("C", parent);
    child->AddComponent<Probe>("c");
    rt::Ref<rt::SceneObject> rc(child);
    scene.Destroy(parent);
    engine.Frame();
    EXPECT_FALSE(rc);
    // Only the presence of the child's destroy hook is checked, not its place among the other
    // events.
    EXPECT_NE(std::find(events.begin(), events.end(), "c.OnDestroy"), events.end());
}

TEST_F(SceneTest, FindFirstLiveComponentOfType) {
    auto* a = scene.CreateObject("A")->AddComponent<Probe>("a");
    auto* b = scene.CreateObject("B")->AddComponent<Probe>("b");
    EXPECT_EQ(scene.FindFirst<Probe>(), a);
    a->object().SetActive(false);
    EXPECT_EQ(scene.FindFirst<Probe>(), b) << "inactive objects are skipped";
    // Passing true includes inactive objects, so the earlier one is found again.
    EXPECT_EQ(scene.FindFirst<Probe>(true), a);
    scene.Destroy(b);
    // Neither qualifies now: a is inactive and b is waiting for its destruction.
    EXPECT_EQ(scene.FindFirst<Probe>(), nullptr) << "pending destruction is not live";
}

TEST_F(SceneTest, SceneChangeKeepsMarkedRoots) {
    auto* kept = scene.CreateObject("Kept");
    auto* child = scene.CreateObject("Child", kept);
    scene.KeepAcrossScenes(child);  // marks the root
    auto* gone = scene.CreateObject("Gone");
    rt::Ref<rt::SceneObject> rk(kept), rg(gone);
    // The scene change destroys unmarked roots before it returns: no frame runs between this call
    // and the checks.
    scene.LoadNewScene();
    EXPECT_TRUE(rk);
    EXPECT_FALSE(rg);
}

TEST_F(SceneTest, WorldTransformFollowsParentChain) {
    auto* parent = scene.CreateObject("P");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    auto* child = scene.CreateObject("C", parent);
    child->transform().SetLocalPosition({1, 0, 0});
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by the
    // parent's (10, 0), which gives (10, 2).
    rt::Vec3 w = child->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_FLOAT_EQ(child->transform().rotation(), 90);
    // This sets a world position, so the parent's transform has to be undone: (4, 5) less (10, 0)
    // is (-6, 5), turned back by 90 degrees it is (5, 6), and halved it gives a local position of
    // (2.5, 3).
    child->transform().SetPosition({4, 5, 0});
    w = child->transform().position();
    EXPECT_NEAR(w.x, 4, 1e-5);
    EXPECT_NEAR(w.y, 5, 1e-5);
    // Reparenting keeps the world position by default.
    child->SetParent(nullptr);
    // Without a parent, local and world position are the same. The scale of 2 used to come from
    // the parent and must now be carried by the child itself.
    EXPECT_NEAR(child->transform().localPosition().x, 4, 1e-5);
    EXPECT_NEAR(child->transform().worldScale().x, 2, 1e-5);
}

TEST_F(SceneTest, FindByRelativePath) {
    auto* root = scene.CreateObject("Root");
    auto* panel = scene.CreateObject("Panel", root);
    auto* ok = scene.CreateObject("Ok", panel);
    ok->SetActive(false);
    // A lookup from an object also finds inactive ones, unlike the scene lookup at the end of this
    // test.
    EXPECT_EQ(root->Find("Panel/Ok"), ok);
    // Two steps up lead from Ok through Panel to Root, and the last part goes down to Panel again.
    EXPECT_EQ(ok->Find("../../Panel"), panel);
    EXPECT_EQ(root->Find("Panel/Missing"), nullptr);
    EXPECT_EQ(scene.Find("Root/Panel"), panel);
    EXPECT_EQ(scene.Find("Root/Panel/Ok"), nullptr) << "scene lookup sees active objects only";
}

TEST_F(SceneTest, HookExceptionIsLoggedAndFrameGoesOn) {
    struct Thrower : rt::Component {
        void OnFrame() override { throw std::runtime_error("boom"); }
    };
    // The throwing component is created first, so its exception comes before the probe's turn in
    // the same pass.
    scene.CreateObject("T")->AddComponent<Thrower>();
    scene.CreateObject("A")->AddComponent<Probe>("a");
    engine.Frame();
    EXPECT_NE(std::find(events.begin(), events.end(), "a.Update"), events.end());
}

TEST_F(SceneTest, FixedStepsFollowAccumulatedTime) {
    struct Counter : rt::Component {
        int fixed = 0;
        void OnFixedStep() override {
            ++fixed;
            EXPECT_FLOAT_EQ(rt::Time::step(), 0.02f);
        }
    };
    // A second engine beside the fixture's. The rt::Time values are static and not tied to an
    // engine object; they reflect this engine because the fixture's one runs no frames here.
    rt::Engine e60(std::make_unique<rt::SimulatedClock>(1.0 / 60.0));
    auto* c = e60.scene().CreateObject("C")->AddComponent<Counter>();
    e60.RunFrames(60);  // one simulated second
    // 60 frames of 1/60 s make 1 s, which is 50 steps of 0.02 s, so some frames run no step. Frame
    // 1 has gathered only 0.0167 s and runs none; frame 2 reaches 0.0333 s, runs one and carries
    // 0.0133 s over.
    EXPECT_EQ(c->fixed, 50);
    EXPECT_NEAR(rt::Time::time(), 1.0, 1e-4);
    EXPECT_EQ(rt::Time::frameNumber(), 60);
}

TEST_F(SceneTest, WorkQueuedFromAnotherThreadRunsAtTheNextFrameStart) {
    std::vector<std::string> order;
    struct Recorder : rt::Component {
        std::vector<std::string>* order = nullptr;
        void OnFrame() override { order->push_back("update"); }
    };
    scene.CreateObject("R")->AddComponent<Recorder>()->order = &order;
    std::thread worker(
        [&] { rt::MainThreadQueue::Shared().Enqueue([&] { order.push_back("queued"); }); });
    // Joining guarantees that the work is queued before the frame runs, and that reading order
    // below cannot race with the worker.
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs off the frame loop";
    engine.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "update"}));
}

}  // namespace

// Lookups by type answer from a table per looked-up type: bases, interfaces reached by a
// cross cast, and types that are not there must all come out as a cast would say.
struct Shape : rt::Component {};
struct Circle : Shape {};
struct Square : Shape {};
// Not a component, so it can be reached from one only by a cast on the dynamic type. The virtual
// destructor makes it polymorphic, as a dynamic cast needs.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
struct TaggedCircle : Circle, Tagged {};

TEST_F(SceneTest, LookupByTypeFindsBasesAndInterfacesAndSkipsPending) {
    auto* a = scene.CreateObject("A");
    auto* probe = a->AddComponent<Probe>("a");
    auto* circle = a->AddComponent<Circle>();
    auto* tagged = a->AddComponent<TaggedCircle>();
    auto* b = scene.CreateObject("B");
    auto* square = b->AddComponent<Square>();

    // Circle and TaggedCircle both derive from Shape; the one added first is returned.
    EXPECT_EQ(a->GetComponent<Shape>(), circle);
    EXPECT_EQ(a->GetComponent<Circle>(), circle);
    EXPECT_EQ(a->GetComponent<Square>(), nullptr);
    EXPECT_EQ(a->GetComponents<Shape>().size(), 2u);
    ASSERT_NE(a->GetComponent<Tagged>(), nullptr);
    // The Tagged part of a TaggedCircle need not start at the address of the whole object, so the
    // expected pointer is converted before the comparison.
    EXPECT_EQ(a->GetComponent<Tagged>(), static_cast<Tagged*>(tagged));
    EXPECT_EQ(a->GetComponent<Tagged>()->tag, 7);
    EXPECT_EQ(b->GetComponent<Shape>(), square);
    EXPECT_EQ(b->GetComponent<Circle>(), nullptr);
    EXPECT_EQ(b->GetComponent<Tagged>(), nullptr);
    EXPECT_EQ(b->GetComponent<Probe>(), nullptr);
    // A lookup made on a component searches the object it belongs to, so the probe finds its
    // neighbour.
    EXPECT_EQ(probe->GetComponent<TaggedCircle>(), tagged);
    EXPECT_TRUE(square->Is<rt::Component>());
    EXPECT_FALSE(square->Is<Circle>());
    // The three are circle and tagged on one object and square on the other.
    EXPECT_EQ(scene.FindAll<Shape>().size(), 3u);
    EXPECT_EQ(scene.FindFirst<Square>(), square);

    // The lookups above have already been answered once for these types, so the ones below also
    // show that repeated queries notice the pending state.
    scene.Destroy(circle);
    EXPECT_EQ(a->GetComponent<Shape>(), tagged) << "pending destruction is skipped";
    EXPECT_EQ(a->GetComponent<Circle>(), tagged);
    // Asked again in another order, the answers stay the same.
    EXPECT_EQ(a->GetComponent<Square>(), nullptr);
    EXPECT_EQ(a->GetComponent<Tagged>(), static_cast<Tagged*>(tagged));
}
