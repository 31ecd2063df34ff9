/*
 * Checks an event class that keeps an ordered list of handlers and calls them on broadcast.
 * Handlers are matched by target and operation, never by being the same Handler object, and
 * removal, release tokens and duplicates all rest on that equality. Handlers write to the shared
 * list calls, so each test compares the exact sequence of calls. The later tests cover what may
 * happen around a broadcast: changes to the list, exceptions and targets that have been destroyed.
 */
#include "ui_framework/FEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/app/Engine.h"

namespace {

using vexa::uiframework::FEvent;
using vexa::uiframework::FEventRegister;
using vexa::uiframework::Handler;
using vexa::uiframework::IRelease;

// At file level so that free functions and closures can record too; SetUp empties it before each
// test.
std::vector<std::string> calls;

// Derives from the event to reach its handler list. The this-> is required because the base
// depends on the template arguments. The count includes handlers that a broadcast would skip.
template <class... Args>
struct InspectableEvent : FEvent<Args...> {
    std::size_t Count() const { return this->_delegate->size(); }
};

struct Listener {
    virtual ~Listener() = default;
    std::string id;
    explicit Listener(std::string i) : id(std::move(i)) {}
    void OnEvent() { calls.push_back(id); }
    void OnOther() { calls.push_back(id + ".other"); }
    void OnConst() const { calls.push_back(id + ".const"); }
    // Takes a value, a reference, a floating-point number and a pointer, so that each kind of
    // argument is seen to arrive. std::to_string prints six decimals, hence 0.5 shows as
    // "0.500000".
    void OnValues(int a, const std::string& b, double c, Listener* d) {
        calls.push_back(id + ":" + std::to_string(a) + "," + b + "," + std::to_string(c) + "," +
                        d->id);
    }
};

// A listener reached through its second base is still the same target.
struct Extra {
    virtual ~Extra() = default;
    int pad = 0;
};
// Extra comes first and holds data, so on common platforms the Listener part starts at a different
// address from the whole object. Comparing raw addresses without converting them to one type would
// see two targets.
struct MultiListener : Extra, Listener {
    MultiListener() : Listener("multi") {}
};

void FreeHandler() {
    calls.push_back("free");
}
void OtherFreeHandler() {
    calls.push_back("free2");
}
void FreeValues(int a, const std::string& b, double, Listener*) {
    calls.push_back("free:" + std::to_string(a) + "," + b);
}

// Closure keys are compared by address, so two constants with the same value still make two
// different keys.
const int kKeyA = 0;
const int kKeyB = 0;

class FEventTest : public ::testing::Test {
  protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(FEventTest, BroadcastCallsHandlersInOrderWithArgumentsUnchanged) {
    Listener a("a"), b("b"), arg("arg");
    FEvent<int, std::string, double, Listener*> event;
    event.AddEventHandler({&a, &Listener::OnValues});
    event.AddEventHandler(&FreeValues);
    event.AddEventHandler({&b, &Listener::OnValues});
    event.BroadCastEvent(7, "seven", 0.5, &arg);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:7,seven,0.500000,arg", "free:7,seven",
                                               "b:7,seven,0.500000,arg"}));

    FEvent<> empty;
    empty.BroadCastEvent();  // nothing to call, nothing reported
    FEvent<int> one;
    // Removing from an event that never had a handler must be harmless; the 3 calls counted below
    // all come from the first broadcast.
    one.RemoveEventHandler(Handler<int>::Lambda(&kKeyA, [](int) {}));
    one.BroadCastEvent(1);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(FEventTest, DuplicatesAreCalledPerAdditionAndRemovedTogether) {
    Listener a("a"), b("b");
    InspectableEvent<> event;
    event.AddEventHandler({&a, &Listener::OnEvent});
    event.AddEventHandler({&b, &Listener::OnEvent});
    event.AddEventHandler({&a, &Listener::OnEvent});
    event.BroadCastEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));

    calls.clear();
    // Both entries of a go at once, leaving 1 of the 3 handlers.
    event.RemoveEventHandler({&a, &Listener::OnEvent});  // built afresh
    event.BroadCastEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
    event.RemoveEventHandler({&a, &Listener::OnEvent});
    event.RemoveEventHandler(&FreeHandler);
    EXPECT_EQ(event.Count(), 1u) << "removing an absent handler changes nothing";
}

TEST_F(FEventTest, HandlerIdentityIsTargetAndOperation) {
    Listener a("a"), b("b");
    MultiListener multi;
    Listener* multiAsListener = &multi;
    struct Case {
        const char* what;
        Handler<> x, y;
        bool equal;
    };
    // Closures cannot be compared, so their key stands for them: the "x" and "y" bodies count as
    // equal under one key. The last row uses the address of a as a closure key and as a method
    // target, and these must not be confused.
    const Case cases[] = {
        {"same object, same method", {&a, &Listener::OnEvent}, {&a, &Listener::OnEvent}, true},
        {"same object, other method", {&a, &Listener::OnEvent}, {&a, &Listener::OnOther}, false},
        {"other object, same method", {&a, &Listener::OnEvent}, {&b, &Listener::OnEvent}, false},
        {"const method", {&a, &Listener::OnConst}, {&a, &Listener::OnConst}, true},
        {"through another base",
         {&multi, &Listener::OnEvent},
         {multiAsListener, &Listener::OnEvent},
         true},
        {"same free function", &FreeHandler, &FreeHandler, true},
        {"other free function", &FreeHandler, &OtherFreeHandler, false},
        {"same closure key", Handler<>::Lambda(&kKeyA, [] { calls.push_back("x"); }),
         Handler<>::Lambda(&kKeyA, [] { calls.push_back("y"); }), true},
        {"other closure key", Handler<>::Lambda(&kKeyA, [] {}), Handler<>::Lambda(&kKeyB, [] {}),
         false},
        {"closure key with and without target", Handler<>::Lambda(&kKeyA, [] {}),
         Handler<>::Lambda(nullptr, &kKeyA, [] {}), true},
        {"closure key is not a method",
         Handler<>::Lambda(&a, [] {}),
         {&a, &Listener::OnEvent},
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.x == c.y, c.equal) << c.what;
}

TEST_F(FEventTest, ReleaseTokenRemovesItsHandlerOnce) {
    Listener a("a"), b("b");
    InspectableEvent<> event;
    std::shared_ptr<IRelease> token = event.Subscribe({&a, &Listener::OnEvent});
    // The same handler as the token's, so a has two entries and the event three. Release removes
    // by equality and takes both, leaving b.
    event.AddEventHandler({&a, &Listener::OnEvent});
    event.AddEventHandler({&b, &Listener::OnEvent});
    token->Release();
    EXPECT_EQ(event.Count(), 1u) << "every occurrence goes";
    // A second Release must neither fail nor remove anything more.
    token->Release();
    event.BroadCastEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

    // Released after the handler was removed by other means.
    std::shared_ptr<IRelease> second = event.Subscribe({&a, &Listener::OnOther});
    event.RemoveEventHandler({&a, &Listener::OnOther});
    second->Release();
    EXPECT_EQ(event.Count(), 1u);

    // Declared outside the block so that the token outlives its event.
    std::shared_ptr<IRelease> orphan;
    {
        FEvent<> shortLived;
        orphan = shortLived.Subscribe(&FreeHandler);
    }
    orphan->Release();  // its register is gone: nothing to do, nothing touched
}

TEST_F(FEventTest, ChangesDuringBroadcastTakeEffectFromTheNextOne) {
    InspectableEvent<> event;
    // Separate variables are needed because each address is one key.
    const int selfKey = 0, addedKey = 0, laterKey = 0, adderKey = 0;
    Handler<> later = Handler<>::Lambda(&laterKey, [] { calls.push_back("later"); });
    event.AddEventHandler(Handler<>::Lambda(&selfKey, [&] {
        calls.push_back("self");
        // The empty body does not matter, as the key alone finds the running handler.
        event.RemoveEventHandler(Handler<>::Lambda(&selfKey, [] {}));
        // later is removed before its turn yet still runs in this broadcast, which works on the
        // handlers present when it began.
        event.RemoveEventHandler(later);
    }));
    event.AddEventHandler(Handler<>::Lambda(&adderKey, [&] {
        calls.push_back("adder");
        event.AddEventHandler(Handler<>::Lambda(&addedKey, [] { calls.push_back("added"); }));
    }));
    event.AddEventHandler(later);

    event.BroadCastEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "adder", "later"}));
    calls.clear();
    event.BroadCastEvent();
    // "added" appears once: the first broadcast added one entry, and the one that adder adds
    // during the second has to wait for a third.
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "added"}));
}

TEST_F(FEventTest, ThrowingHandlerStopsTheBroadcastAndReachesTheCaller) {
    Listener a("a"), b("b");
    FEvent<int> event;
    const int key = 0;
    event.AddEventHandler(
        Handler<int>::Lambda(&key, [](int v) { calls.push_back("a" + std::to_string(v)); }));
    event.AddEventHandler(
        Handler<int>::Lambda(&kKeyA, [](int) -> void { throw std::runtime_error("boom"); }));
    event.AddEventHandler(Handler<int>::Lambda(&kKeyB, [](int) { calls.push_back("b"); }));
    EXPECT_THROW(event.BroadCastEvent(1), std::runtime_error);
    // The handler before the throw has run and stays recorded, and the one after it is never
    // reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
}

// An rt::Component, so the engine knows when it is destroyed and the event can tell.
struct Target : rt::Component {
    void OnEvent() { calls.push_back("target"); }
};

TEST_F(FEventTest, DestroyedTargetsAreSkippedButKept) {
    rt::Engine engine;
    auto* obj = engine.scene().CreateObject("T");
    auto* target = obj->AddComponent<Target>();
    Listener plain("plain");
    const int key = 0;
    InspectableEvent<> event;
    event.AddEventHandler({target, &Target::OnEvent});
    // Passing a target ties the closure to that component's life, so it is skipped together with
    // the method handler.
    event.AddEventHandler(Handler<>::Lambda(target, &key, [] { calls.push_back("closure"); }));
    event.AddEventHandler({&plain, &Listener::OnEvent});
    event.BroadCastEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"target", "closure", "plain"}));

    calls.clear();
    engine.scene().Destroy(obj);
    event.BroadCastEvent();
    EXPECT_EQ(calls.size(), 3u) << "pending destruction is still alive";
    // Destroy only marks the object; this frame completes it.
    engine.Frame();
    calls.clear();
    event.BroadCastEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"plain"}));
    // Skipping does not prune: the two dead handlers stay in the list beside the live one.
    EXPECT_EQ(event.Count(), 3u);
}

// The listening view cannot broadcast; only the owner of the FEvent can.
template <class E>
concept CanBroadcast = requires(E& e) {
    e.BroadCastEvent(1);
};
// The positive case guards the concept itself. If the call in it were misspelt, it would be false
// for both types and the second assertion would pass for the wrong reason.
static_assert(CanBroadcast<FEvent<int>>);
static_assert(!CanBroadcast<FEventRegister<int>>);

// The listener's address is the key, so each listener has a separate identity. The closure holds l
// by reference, so l must outlive any broadcast that reaches it.
void ListenThroughView(FEventRegister<int>& view, Listener& l) {
    view.AddEventHandler(
        Handler<int>::Lambda(&l, [&l](int v) { calls.push_back(l.id + std::to_string(v)); }));
}

TEST_F(FEventTest, ListenersSubscribeThroughTheRegisterView) {
    FEvent<int> event;
    Listener a("a");
    ListenThroughView(event, a);
    event.BroadCastEvent(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3"}));
}

}  // namespace
