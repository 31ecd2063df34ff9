/*
 * Tests three ways of sharing one instance: a plain class built on first use, a scene component
 * that turns to null once destroyed, and a second component base that removes duplicates and
 * replaces a destroyed instance. The instance state is static and outlives an engine, so each
 * component test works on a template instantiation of its own. Both fixtures build the log capture
 * before the engine, so the engine is torn down first and lines logged meanwhile are still
 * captured.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/app/Engine.h"
#include "tests/ui_framework/LogCapture.h"
#include "ui_framework/Manager.h"
#include "ui_framework/SingletonComponent.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace vexa_test {

struct Network : vexa::Manager<Network> {
    // Counts constructor runs for the whole process, so the expected 1 holds only while no other
    // test makes a Network of its own.
    static inline int built = 0;
    int inits = 0;
    Network() { ++built; }
    void Init() override { ++inits; }
};

// One closed type per test: each has its own static state, as in the app.
template <int N>
struct Dispatcher : vexa::SingletonComponent<Dispatcher<N>> {
    using Base = vexa::SingletonComponent<Dispatcher<N>>;
    using Base::_lock;
    // Result of calling Instance() from inside OnCreated; stays null for every N but 1.
    Dispatcher* seenInOnCreate = nullptr;
    void OnCreated() override {
        // Re-enters the accessor while the first Instance() call is still creating this object.
        // The other instantiations skip it, so only one test depends on re-entry.
        if constexpr (N == 1) seenInOnCreate = Base::Instance();
    }
};

// A component that is not of the base but reached through its accessor.
struct Plain : rt::Component {};

// OnCreateValidly calls of every tracker; each test starts it at 0.
inline int validCreations = 0;

template <int N>
struct Tracker : VexaGames::Singleton::SingletonComponent<Tracker<N>> {
    void OnCreateValidly() override { ++validCreations; }
};

}  // namespace vexa_test

namespace {

using brimo::test::LogCapture;
using vexa_test::Dispatcher;
using vexa_test::Tracker;

// Loads a new scene and tells whether the object outlived it. The Ref reads as null once its
// object is destroyed, so the raw pointer is not used after the load.
bool KeptAcrossScenes(rt::Engine& engine, rt::SceneObject* obj) {
    rt::Ref<rt::SceneObject> ref(obj);
    engine.scene().LoadNewScene();
    return ref != nullptr;
}

TEST(PlainSingletonTest, OneInstanceBuiltOnFirstUseAndInitLeftToTheOwner) {
    vexa_test::Network& first = vexa_test::Network::Instance();
    EXPECT_EQ(&first, &vexa_test::Network::Instance());
    EXPECT_EQ(vexa_test::Network::built, 1);
    // Instance() only constructs; calling Init() is up to whoever owns the manager.
    EXPECT_EQ(first.inits, 0);
}

// Members are destroyed in reverse order, so log must stay declared before engine.
class VexaSingletonComponentTest : public ::testing::Test {
  protected:
    LogCapture log;
    rt::Engine engine;
};

TEST_F(VexaSingletonComponentTest, CreatesOneKeptInstanceNamedWithTheFullName) {
    // The lock has to be recursive: OnCreated calls Instance() again on the thread that is still
    // creating, and an ordinary mutex would block there.
    static_assert(std::is_same_v<decltype(Dispatcher<1>::_lock), std::recursive_mutex>);
    Dispatcher<1>* d = Dispatcher<1>::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->object().name(), "(singleton) vexa_test.Dispatcher<1>");
    EXPECT_EQ(d->seenInOnCreate, d) << "an access from its own OnCreate finds it, without deadlock";
    EXPECT_EQ(Dispatcher<1>::Instance(), d);
    EXPECT_TRUE(KeptAcrossScenes(engine, &d->object()));
    EXPECT_EQ(Dispatcher<1>::Instance(), d);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(VexaSingletonComponentTest, MoreThanOneInTheSceneIsAnErrorAndTheFirstIsUsed) {
    // Both components are placed by hand, so Instance() has to look through the scene and finds
    // two. It reports the conflict but still returns one, the first created.
    auto* first = engine.scene().CreateObject("A")->AddComponent<Dispatcher<2>>();
    engine.scene().CreateObject("B")->AddComponent<Dispatcher<2>>();
    EXPECT_EQ(Dispatcher<2>::Instance(), first);
    EXPECT_EQ(log.lines,
              (std::vector<LogCapture::Line>{
                  {rt::LogType::Error,
                   "[Singleton] Something went really wrong  - there should never be more than 1 "
                   "singleton! Reopening the scene might fix it."}}));
}

TEST_F(VexaSingletonComponentTest, AfterDestructionReturnsNullUntilANewComponentIsCreated) {
    Dispatcher<3>* d = Dispatcher<3>::Instance();
    engine.scene().Destroy(&d->object());
    // Destroy() only marks the object; the frame carries it out, and from then on the type counts
    // as quitting.
    engine.Frame();
    EXPECT_EQ(Dispatcher<3>::Instance(), nullptr);
    EXPECT_EQ(Dispatcher<3>::Instance(), nullptr);
    const LogCapture::Line quitting{
        rt::LogType::Warning,
        "[Singleton] Instance 'vexa_test.Dispatcher<3>' already destroyed on application quit. "
        "Won't create again - returning null."};
    // Each refused access logs its own warning, so two calls give two equal lines.
    EXPECT_EQ(log.lines, (std::vector<LogCapture::Line>{quitting, quitting}));
    EXPECT_EQ(engine.scene().FindFirst<Dispatcher<3>>(), nullptr) << "nothing recreated";

    // Adding a component by hand ends the quitting state, and the accessor takes that component.
    auto* again = engine.scene().CreateObject("Again")->AddComponent<Dispatcher<3>>();
    EXPECT_EQ(Dispatcher<3>::Instance(), again);
    // Still the two earlier lines: the access after the new component was added gave no warning.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(VexaSingletonComponentTest, OtherComponentTypesAreRecreatedAfterDestruction) {
    using Accessor = vexa::SingletonComponent<vexa_test::Plain>;
    vexa_test::Plain* p = Accessor::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->object().name(), "(singleton) vexa_test.Plain");
    engine.scene().Destroy(&p->object());
    engine.Frame();
    vexa_test::Plain* next = Accessor::Instance();
    // p dangles by now and a new object may reuse its address, so the test checks for non-null and
    // a count of one instead of comparing pointers.
    EXPECT_NE(next, nullptr) << "only components of the base enter the quitting state";
    EXPECT_EQ(engine.scene().FindAll<vexa_test::Plain>().size(), 1u);
}

TEST_F(VexaSingletonComponentTest, ConcurrentFirstAccessCreatesOneInstance) {
    constexpr int kThreads = 8;
    std::vector<Dispatcher<4>*> seen(kThreads);
    // Holds the threads until all eight have arrived, so that their first accesses overlap as
    // closely as possible.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own element of a vector sized beforehand, so no lock is
            // needed; join() makes the results visible to the test thread.
            seen[i] = Dispatcher<4>::Instance();
        });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (Dispatcher<4>* d : seen) EXPECT_EQ(d, seen[0]);
    EXPECT_EQ(engine.scene().FindAll<Dispatcher<4>>().size(), 1u);
    EXPECT_TRUE(log.lines.empty());
}

class VexaGamesSingletonTest : public ::testing::Test {
  protected:
    // All Tracker instantiations share this counter, so creations from an earlier test would
    // otherwise be counted here.
    VexaGamesSingletonTest() { vexa_test::validCreations = 0; }

    LogCapture log;
    rt::Engine engine;
};

TEST_F(VexaGamesSingletonTest, CreatesAKeptInstanceNamedWithTheShortName) {
    // Asking whether an instance exists does not create one.
    EXPECT_FALSE(Tracker<1>::IsInstantiated());
    Tracker<1>* t = Tracker<1>::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(vexa_test::validCreations, 1) << "OnCreateValidly ran before the instance returned";
    EXPECT_TRUE(Tracker<1>::IsInstantiated());
    EXPECT_EQ(t->object().name(), "Tracker<1>");
    // With an instance present, CreateInstance() returns it; the log below therefore holds a
    // single creation line.
    EXPECT_EQ(Tracker<1>::CreateInstance(), t);
    EXPECT_TRUE(KeptAcrossScenes(engine, &t->object()));
    EXPECT_EQ(
        log.lines,
        (std::vector<LogCapture::Line>{{rt::LogType::Log, "Create singleton object: Tracker<1>"}}));
}

TEST_F(VexaGamesSingletonTest, ASecondComponentRemovesItselfAndKeepsItsObject) {
    Tracker<2>* first = Tracker<2>::Instance();
    rt::SceneObject* other = engine.scene().CreateObject("Other");
    // A Ref, because the duplicate disappears during the test and a raw pointer could not show
    // that.
    rt::Ref<Tracker<2>> second(other->AddComponent<Tracker<2>>());
    EXPECT_FALSE(second->CheckInstance());
    EXPECT_TRUE(first->CheckInstance());
    // The hook ran for the first component only; the rejected duplicate does not reach it.
    EXPECT_EQ(vexa_test::validCreations, 1);
    EXPECT_TRUE(second->IsDestroyPending()) << "removed at the end of the frame";
    rt::Ref<rt::SceneObject> otherRef(other);
    engine.Frame();
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(otherRef, nullptr);
    EXPECT_EQ(Tracker<2>::Instance(), first);
}

TEST_F(VexaGamesSingletonTest, AdoptsAPlacedComponentAndReplacesADestroyedInstance) {
    rt::SceneObject* placed = engine.scene().CreateObject("Placed");
    Tracker<3>* t = placed->AddComponent<Tracker<3>>();
    // The hook runs while the component is being added, before anything calls Instance().
    EXPECT_EQ(vexa_test::validCreations, 1);
    EXPECT_EQ(Tracker<3>::Instance(), t);
    EXPECT_TRUE(log.lines.empty()) << "found, not created";
    EXPECT_TRUE(KeptAcrossScenes(engine, placed));

    engine.scene().Destroy(placed);
    engine.Frame();
    // Destruction clears the instance without a quitting state, so the next access creates a fresh
    // one, unlike vexa::SingletonComponent.
    EXPECT_FALSE(Tracker<3>::IsInstantiated());
    Tracker<3>* next = Tracker<3>::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->object().name(), "Tracker<3>") << "created, not the placed one";
    EXPECT_EQ(vexa_test::validCreations, 2);
    // The only line comes from creating the replacement, as adopting the placed component logged
    // nothing.
    EXPECT_EQ(log.lines.size(), 1u);
}

// Uses no fixture, since an engine would supply a current scene. Without one, the search fails
// with a warning, the creation then fails with an error, and the caller gets null.
TEST(VexaGamesSingletonFailureTest, CreationFailureIsLoggedAndYieldsNull) {
    LogCapture log;
    ASSERT_EQ(rt::Scene::Current(), nullptr);
    EXPECT_EQ(Tracker<4>::CreateInstance(), nullptr);
    EXPECT_EQ(log.lines, (std::vector<LogCapture::Line>{
                             {rt::LogType::Warning, "Can't find singleton object: Tracker<4>"},
                             {rt::LogType::Error, "Can't create singleton object: Tracker<4>"}}));
}

}  // namespace
