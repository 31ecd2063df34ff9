/*
 * Exercises the window manager end to end: each test opens, reopens or closes small window types
 * through the manager, then checks its bookkeeping, the canvases it set up and the order of its
 * callbacks. The window types write to one shared journal from their own hooks, so the journal
 * shows what ran and in which order. The fixture empties it and writes the view files before each
 * test body, because a window finds its view by name when it is opened. Open handlers and close
 * handlers are observed separately, through listeners that write to a log local to their test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WindowsTestSupport.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/ui/Canvas.h"
#include "tests/ui_framework/LogCapture.h"
#include "ui_framework/EWindowPriority.h"
#include "ui_framework/ExampleOpenParams.h"
#include "ui_framework/ExampleWindow.h"
#include "ui_framework/SceneLoaded.h"

namespace windows_test {

using vexa::uiframework::EWindowPriority;

// Shared by the window hooks and the test bodies. It outlives a single test, so the fixture's
// constructor has to clear it.
std::vector<std::string> journal;

/// Notes what the window sees while its view becomes ready.
struct LowWindow : WindowBase {
    // The base runs first, then the window asks the manager about itself. The entry records
    // whether it can already be looked up, its own order and the manager's counter, three values
    // that differ at this moment.
    void OnLoadSuccess() override {
        WindowBase::OnLoadSuccess();
        GameUIManager* m = GameUIManager::GetInstance();
        journal.push_back("load listed=" + std::to_string(m->GetUI<LowWindow>() != nullptr) +
                          " order=" + std::to_string(OpenOrder()) +
                          " counter=" + std::to_string(m->UIOpenOrder()));
    }
    // Writes an entry whenever the window's data is refreshed, so tests can count refreshes as
    // well as place them relative to the load.
    void RefreshData() override { journal.push_back("refresh"); }
};
// Same priority as LowWindow but a different journal text, which lets tests tell the two apart
// when only the open order separates them.
struct SecondLowWindow : WindowBase {
    void RefreshData() override { journal.push_back("refresh second"); }
};
// Overrides no hook, so opening or refreshing it leaves no trace in the journal.
struct HighWindow : WindowBase {};
struct TopWindow : WindowBase {};
struct MissingWindow : WindowBase {
    // The entry exists only to prove by its absence that this hook did not run; no view file is
    // written for this type.
    void OnLoadSuccess() override { journal.push_back("missing loaded"); }
};

/// Handlers with a target, as a listening subsystem would add them.
struct Listener {
    // Not owned: the vector must outlive each call made through this listener.
    std::vector<std::string>* log;
    std::string id;
    void Opened(WindowBase* w) { log->push_back(id + " opened " + w->ClassName()); }
    void Closed() { log->push_back(id + " closed"); }
};

class WindowManagerTest : public WindowsTest {
  protected:
    // The base fixture has already pointed the asset root at its temporary folder, so these views
    // land there. The priorities are chosen to give two equal windows (10), one above them (40)
    // and one above that (80).
    WindowManagerTest() {
        journal.clear();
        WriteView("LowWindow",
                  {.priority = "UILayer10", .panelColor = "#FF0000FF", .w = 800, .h = 800});
        WriteView("SecondLowWindow",
                  {.priority = "UILayer10", .panelColor = "#00FF00FF", .x = 200});
        WriteView("HighWindow", {.priority = "UILayer40", .panelColor = "#0000FFFF", .x = -200});
        WriteView("TopWindow", {.priority = "UILayer80"});
    }

    // Needs a window whose view has loaded. A window without a view has a null CtrlBase, which
    // this would dereference.
    static rt::Canvas* CanvasOf(WindowBase* w) { return w->CtrlBase()->ctrlCanvas.get(); }
};

TEST_F(WindowManagerTest, BuildsUIRootAndAPoolRootAndFollowsTheMainCamera) {
    GameUIManager* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->object().name(), "GameUIManager");
    EXPECT_EQ(m->object().parent(), scene().FindRoot("UIFramework"));
    ASSERT_NE(m->uiRoot(), nullptr);
    EXPECT_EQ(m->uiRoot()->name(), "UIRoot");
    EXPECT_EQ(m->uiRoot()->parent(), &m->object());
    ASSERT_NE(m->poolRoot(), nullptr);
    EXPECT_EQ(m->poolRoot()->name(), "UIPoolRoot");
    EXPECT_EQ(m->poolRoot()->parent(), &m->object());
    ASSERT_NE(m->poolRoot()->GetComponent<rt::Canvas>(), nullptr);
    EXPECT_FALSE(m->poolRoot()->GetComponent<rt::Canvas>()->enabled());
    EXPECT_EQ(m->UiCamera(), camera) << "the UI draws through the board's camera";
    EXPECT_EQ(m->GetUIRootTransform(), &m->object().transform());

    // A camera-mode anchor has the board's world position: 480 canvas units above the
    // centre are 4.8 world units at 100 pixels per unit.
    WriteView("HighWindow", {.y = 480});
    // The view written just above replaces the one from the constructor. That works because
    // WriteView clears the asset cache and HighWindow has not been opened yet in this test.
    HighWindow* w = Open<HighWindow>();
    ASSERT_NE(w->AnimRoot(), nullptr);
    EXPECT_EQ(CanvasOf(w)->camera(), camera);
    const rt::Vec3 world = w->AnimRoot()->transform().position();
    EXPECT_NEAR(world.x, 0, 1e-3);
    EXPECT_NEAR(world.y, 4.8, 1e-3);

    // A new scene brings a new main camera; the kept manager takes it once told.
    scene().LoadNewScene();
    // Loading the scene alone does not bring in a new camera: the manager holds none until
    // SceneLoaded::Notify runs below.
    EXPECT_EQ(m->UiCamera(), nullptr);
    rt::SceneObject* cam = scene().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    rt::Camera* next = cam->AddComponent<rt::Camera>();
    vexa::uiframework::SceneLoaded::Notify();
    EXPECT_EQ(m->UiCamera(), next);
    // RefreshCamera keeps a camera that is set.
    rt::Camera* other = scene().CreateObject("Other")->AddComponent<rt::Camera>();
    // This camera has no MainCamera tag, so a fresh search by tag would give back the other one.
    // Getting this one after RefreshCamera shows that no search replaced it.
    m->SetUICamera(other);
    m->RefreshCamera();
    EXPECT_EQ(m->GetUICamera(), other);
}

TEST_F(WindowManagerTest, ViewReadyRunsBeforeTheWindowIsListedOrOrdered) {
    LowWindow* w = Open<LowWindow>();
    ASSERT_NE(w, nullptr);
    // While the view loads, the counter has already risen to 1, but the window cannot be looked up
    // and still has order 0. Code in OnLoadSuccess therefore must not rely on GetUI for its own
    // window or on OpenOrder. The refresh follows the load.
    EXPECT_EQ(journal, (std::vector<std::string>{"load listed=0 order=0 counter=1", "refresh"}));
    EXPECT_EQ(manager()->GetUI<LowWindow>(), w);
    EXPECT_EQ(w->OpenOrder(), 1);
    EXPECT_EQ(w->UIName(), "LowWindow") << "no name given: the class's name";
    EXPECT_EQ(w->PanelRoot()->parent(), &manager()->object());
    EXPECT_EQ(w->PanelRoot()->name(), "LowWindow");

    // The example names its view through UIConst, and takes an open parameter.
    auto param = std::make_shared<vexa::uiframework::ExampleOpenParams>();
    // Goes to the manager directly because the fixture's Open takes no parameter. The search path
    // it needs was set by the Open call at the start of the test.
    auto* example = manager()->OpenUI<vexa::uiframework::ExampleWindow>(param);
    EXPECT_EQ(example->UIName(), "ExampleWindow");
    EXPECT_EQ(example->OpenParam(), param);
}

TEST_F(WindowManagerTest, ReopeningReturnsTheSameWindowAndStillAdvancesTheOrder) {
    LowWindow* first = Open<LowWindow>();
    Open<HighWindow>();
    LowWindow* again = Open<LowWindow>();
    EXPECT_EQ(again, first);
    EXPECT_EQ(ViewsNamed("LowWindow"), 1);
    // Both entries, load and refresh, come from the first opening. HighWindow writes none, so a
    // third would mean that reopening loaded or refreshed again.
    EXPECT_EQ(journal.size(), 2u) << "no second load";
    // LowWindow took 1, HighWindow 2, and the reopening used up 3 without giving it to a window.
    // The next new window therefore gets 4, leaving a gap in the orders.
    EXPECT_EQ(manager()->UIOpenOrder(), 3);
    EXPECT_EQ(first->OpenOrder(), 1) << "reopening keeps the window's place";
    EXPECT_EQ(CanvasOf(first)->order(), 1);
    SecondLowWindow* later = Open<SecondLowWindow>();
    EXPECT_EQ(later->OpenOrder(), 4);

    // A hidden window comes back when it is opened again.
    CanvasOf(first)->SetEnabled(false);
    // The canvas was disabled directly, so the manager still lists the window and this call takes
    // the reopening path, which must enable the canvas again.
    Open<LowWindow>();
    EXPECT_TRUE(CanvasOf(first)->enabled());
}

TEST_F(WindowManagerTest, HigherPriorityDrawsAboveWhateverTheOrderAndLaterAboveEarlier) {
    // Every priority has its own layer, named after it, in priority order.
    const std::pair<EWindowPriority, std::string> layers[] = {
        {EWindowPriority::UILayer0, "UILayer0"},   {EWindowPriority::UILayer10, "UILayer10"},
        {EWindowPriority::UILayer20, "UILayer20"}, {EWindowPriority::UILayer30, "UILayer30"},
        {EWindowPriority::UILayer40, "UILayer40"}, {EWindowPriority::UILayer50, "UILayer50"},
        {EWindowPriority::UILayer60, "UILayer60"}, {EWindowPriority::UILayer70, "UILayer70"},
        {EWindowPriority::UILayer80, "UILayer80"}};
    // Starting from the default layer also requires UILayer0 to lie strictly above it. Each pass
    // then raises the bar to the layer just checked.
    int previous = rt::SortingLayer::GetLayerValueFromID(rt::SortingLayer::kDefaultID);
    for (const auto& [priority, name] : layers) {
        const int id = vexa::uiframework::WindowPrioritySortingLayerID(priority);
        EXPECT_EQ(rt::SortingLayer::IDToName(id), name);
        EXPECT_GT(rt::SortingLayer::GetLayerValueFromID(id), previous) << name;
        previous = rt::SortingLayer::GetLayerValueFromID(id);
    }
    // The numbers do not follow the names throughout: UILayer20 is 15 and UILayer30 is 20. A
    // priority's value must not be worked out from its name.
    EXPECT_EQ(static_cast<int>(EWindowPriority::UILayer20), 15);
    EXPECT_EQ(static_cast<int>(EWindowPriority::UILayer30), 20);

    // The high window opens first and gets the lowest order, 1, while the others get 2 and 3. If
    // order counted before layer, it would be drawn at the bottom.
    HighWindow* high = Open<HighWindow>();
    LowWindow* low = Open<LowWindow>();
    SecondLowWindow* low2 = Open<SecondLowWindow>();
    for (WindowBase* w : std::vector<WindowBase*>{high, low, low2}) {
        EXPECT_TRUE(CanvasOf(w)->ownOrder());
        EXPECT_TRUE(CanvasOf(w)->snapToPixels());
    }
    EXPECT_EQ(CanvasOf(high)->layer(), "UILayer40");
    EXPECT_EQ(CanvasOf(low)->layer(), "UILayer10");
    EXPECT_EQ(high->SortingLayer(), 40);
    EXPECT_EQ(low2->SortingLayer(), 10);
    EXPECT_EQ(CanvasOf(low)->order(), 2);
    EXPECT_EQ(CanvasOf(low2)->order(), 3);

    // The list may hold other drawables, so it is reduced to these three canvases with their
    // relative order kept. Earlier entries lie lower: both windows of priority 10 by open order,
    // then the one of 40.
    std::vector<rt::Drawable*> drawn;
    for (rt::Drawable* d : rt::DrawList::Main().Sorted(rt::DrawPass::Overlay))
        if (d == CanvasOf(high) || d == CanvasOf(low) || d == CanvasOf(low2)) drawn.push_back(d);
    EXPECT_EQ(drawn, (std::vector<rt::Drawable*>{CanvasOf(low), CanvasOf(low2), CanvasOf(high)}));
}

TEST_F(WindowManagerTest, LayersAboveAWindowCountOnlyOtherWindowsOfHigherPriority) {
    GameUIManager* m = manager();
    // Zero has two meanings here: the window is not open, or nothing open lies above it. Callers
    // cannot tell them apart from the number alone.
    EXPECT_EQ(m->GetLayerThanTNum<LowWindow>(), 0) << "not open";
    Open<HighWindow>();
    EXPECT_EQ(m->GetLayerThanTNum<LowWindow>(), 0) << "still not open";
    Open<LowWindow>();
    Open<SecondLowWindow>();
    // HighWindow (40) is above LowWindow (10) and counts; SecondLowWindow is also 10 and does not.
    // Opening TopWindow (80) later raises the result to 2.
    EXPECT_EQ(m->GetLayerThanTNum<LowWindow>(), 1) << "an equal priority does not count";
    EXPECT_EQ(m->GetLayerThanTNum<HighWindow>(), 0);
    Open<TopWindow>();
    EXPECT_EQ(m->GetLayerThanTNum<LowWindow>(), 2);
    EXPECT_EQ(m->GetLayerThanTNum<HighWindow>(), 1);
    m->CloseUI<HighWindow>();
    m->CloseUI<TopWindow>();
    EXPECT_EQ(m->GetLayerThanTNum<LowWindow>(), 0);
}

TEST_F(WindowManagerTest, OpenHandlersHearNewWindowsAndCloseHandlersOnlyCloseUI) {
    std::vector<std::string> log;
    // A handler is identified by its target and method together, so the same method on a and on b
    // makes two handlers, while adding one pair twice keeps one.
    Listener a{&log, "a"}, b{&log, "b"};
    GameUIManager* m = manager();
    m->AddOpenAction({&a, &Listener::Opened});
    m->AddOpenAction({&a, &Listener::Opened});  // already there
    m->AddOpenAction({&b, &Listener::Opened});
    m->AddCloseAction({&a, &Listener::Closed});
    m->AddCloseAction({&b, &Listener::Closed});
    m->AddCloseAction({&b, &Listener::Closed});

    Open<LowWindow>();
    Open<LowWindow>();
    Open<HighWindow>();
    // The second opening of LowWindow is a reopening and notifies nobody. For each new window the
    // handlers run in reverse order of adding, b before a.
    EXPECT_EQ(log, (std::vector<std::string>{"b opened LowWindow", "a opened LowWindow",
                                             "b opened HighWindow", "a opened HighWindow"}));
    log.clear();

    EXPECT_TRUE(m->CloseUI<LowWindow>());
    EXPECT_EQ(log, (std::vector<std::string>{"b closed", "a closed"}));
    EXPECT_EQ(m->GetUI<LowWindow>(), nullptr);
    EXPECT_FALSE(m->CloseUI<LowWindow>()) << "not open any more";
    // The lookup goes by the exact type: HighWindow is open and derives from WindowBase, yet
    // asking for the base closes nothing.
    EXPECT_FALSE(m->CloseUI<WindowBase>());
    log.clear();

    Open<LowWindow>();
    // Removal matches an equal target and method, not the object passed when adding, so a newly
    // built pair is enough.
    m->RemoveOpenAction({&b, &Listener::Opened});
    m->RemoveCloseAction({&a, &Listener::Closed});
    m->RemoveCloseAction({&a, &Listener::Closed});  // absent: nothing
    Open<SecondLowWindow>();
    EXPECT_EQ(log, (std::vector<std::string>{"b opened LowWindow", "a opened LowWindow",
                                             "a opened SecondLowWindow"}));
    log.clear();

    // The close handler of b is still registered here, so an empty log means it was skipped, not
    // that nobody was listening.
    m->CloseAllUI();
    EXPECT_TRUE(log.empty()) << "closing everything calls no close handler";
    EXPECT_EQ(m->GetUI<LowWindow>(), nullptr);
    EXPECT_EQ(m->GetUI<SecondLowWindow>(), nullptr);
    EXPECT_EQ(m->GetUI<HighWindow>(), nullptr);
    Frames(1);
    EXPECT_EQ(ViewsNamed("LowWindow") + ViewsNamed("SecondLowWindow") + ViewsNamed("HighWindow"),
              0);
}

TEST_F(WindowManagerTest, RefreshAllDataRefreshesEveryOpenWindow) {
    Open<LowWindow>();
    Open<HighWindow>();
    Open<SecondLowWindow>();
    journal.clear();
    manager()->RefreshAllData();
    // HighWindow is refreshed without leaving an entry. The two that do appear come in the order
    // the windows were opened.
    EXPECT_EQ(journal, (std::vector<std::string>{"refresh", "refresh second"}));
}

TEST_F(WindowManagerTest, TheFirstPrefixThatHoldsTheViewWins) {
    WriteView("LowWindow", {.marker = "FromFirst"}, "First/");
    WriteView("LowWindow", {.marker = "FromSecond"}, "Second/");
    WriteView("HighWindow", {.marker = "OnlyInSecond"}, "Second/");
    ResourcesMgr* r = resources();
    r->SetLoadExtraPath("First/");
    r->SetLoadExtraPath("Second/");
    r->SetLoadExtraPath("First/");
    // Adding "First/" again neither repeats it nor moves it to the end, so the search order stays
    // that of the first additions.
    EXPECT_EQ(r->LoadExtraPath(), (std::vector<std::string>{"First/", "Second/"}));

    // Opened through the manager, because the fixture's Open would add "UI/" to the prefixes under
    // test.
    EXPECT_EQ(manager()->OpenUI<LowWindow>()->AnimRoot()->name(), "FromFirst");
    EXPECT_EQ(manager()->OpenUI<HighWindow>()->AnimRoot()->name(), "OnlyInSecond");

    int calls = 0;
    // When no prefix holds the asset the callback is not called at all, so a caller cannot wait
    // for it as a sign of failure.
    r->LoadAsset<rt::Template>("Nowhere", [&](const auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(WindowManagerTest, AWindowWithoutAViewIsStillOpenAndSaysNothing) {
    // Created before the opening so that it also catches what is logged during the failed lookup.
    brimo::test::LogCapture log;
    resources()->SetLoadExtraPath("UI/");
    MissingWindow* w = manager()->OpenUI<MissingWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(manager()->GetUI<MissingWindow>(), w);
    EXPECT_EQ(w->PanelRoot(), nullptr);
    EXPECT_EQ(w->CtrlBase(), nullptr);
    EXPECT_TRUE(journal.empty()) << "OnLoadSuccess never runs";
    // True means the window was listed as open; it does not depend on a view having been loaded.
    EXPECT_TRUE(manager()->CloseUI<MissingWindow>()) << "closing has nothing to dispose";
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace windows_test
