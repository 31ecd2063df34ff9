/*
 * Takes windows through opening, animation, masking and closing, mostly with views written by the
 * test itself. WriteView sets the view and its controller's settings, Open builds the window on
 * it, and Frames steps the clock so that each stage can be measured. A window and its view end
 * separately: CloseUI takes the window off the manager's list at once, while the view stays until
 * its close animation or the current frame is over. Views are therefore held by Ref, which turns
 * null once they are destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "runtime/core/Template.h"
#include "runtime/tween/Ease.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/Text.h"
#include "tests/ui_framework/LogCapture.h"
#include "ui_framework/ExampleTopWindow.h"
#include "ui_framework/ExampleUICtrl.h"
#include "ui_framework/ExampleWindow.h"
#include "ui_framework/MaskScreenManager.h"
#include "ui_framework/SubWindowBase.h"
#include "ui_framework/UIFrameworkDemoStart.h"
#include "ui_framework/UIFrameworkRegistration.h"
#include "ui_framework/WindowRegistry.h"

namespace windows_test {

using brimo::test::LogCapture;
using vexa::uiframework::EWindowAnim;
using vexa::uiframework::EWindowPriority;
using vexa::uiframework::ExampleUICtrl;
using vexa::uiframework::ExampleWindow;
using vexa::uiframework::UICtrlBase;

struct AnimWindow : WindowBase {};
struct MaskWindow : WindowBase {};
/// Expects the example's controller; its view carries the plain one.
struct MismatchWindow : WindowBase {
    // Shows that the load step ran, so that a null seen means GetCtrl refused the controller and
    // not that it was never asked.
    bool asked = false;
    ExampleUICtrl* seen = nullptr;
    void OnLoadSuccess() override {
        WindowBase::OnLoadSuccess();
        asked = true;
        seen = GetCtrl<ExampleUICtrl>();
    }
};
// Its loaded flag must stay false: without a controller the load does not count as a success.
struct NoCtrlWindow : WindowBase {
    bool loaded = false;
    void OnLoadSuccess() override { loaded = true; }
};

/// A controller that notes what it has when it binds its controls.
struct ProbeCtrl : UICtrlBase {
    // Set inside BindControls itself, since the canvas has to be there by then and not merely
    // after the clone is finished.
    bool boundWithCanvas = false;
    void BindControls() override { boundWithCanvas = ctrlCanvas != nullptr; }
};

// Keeps plain log lines only, so warnings and errors do not show up here; a test that must exclude
// those looks at log.lines as well.
std::vector<std::string> Infos(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
        if (l.type == rt::LogType::Log) out.push_back(l.message);
    return out;
}

class WindowBaseTest : public WindowsTest {
  protected:
    static float ScaleOf(WindowBase* w) { return w->AnimRoot()->transform().localScale().x; }
};

TEST_F(WindowBaseTest, ControllerTakesOrAddsItsCanvasAndReadsItsSettingsFromTheView) {
    // The shared window keys are registered for ProbeCtrl too, which lets the templates below set
    // the fields it inherits.
    rt::RegisterTemplateType<ProbeCtrl>("ProbeCtrl", "",
                                        {vexa::uiframework::WindowControllerKeys()});
    auto bare = rt::Template::Parse(R"({"components": [{"type": "ProbeCtrl"}]})", "Bare");
    // Gives every setting a value other than its default. The open animation is given by name and
    // the close animation by number, and both must come out as Scale.
    auto set = rt::Template::Parse(R"({"components": [
        {"type": "Canvas", "order": 7},
        {"type": "ProbeCtrl", "WindowPriority": "UILayer30", "WindowOpenAnim": "Scale",
         "OpenAnimTime": 0.5, "WindowCloseAnim": 1, "CloseAnimTime": 0.4, "m_UseMask": true,
         "m_MaskAlpha": 0.3}]})",
                                   "Set");
    auto numbered = rt::Template::Parse(
        R"({"components": [{"type": "ProbeCtrl", "WindowPriority": 15}]})", "Numbered");
    ASSERT_TRUE(bare && set && numbered);

    auto* a = scene().Clone(*bare)->GetComponent<ProbeCtrl>();
    ASSERT_NE(a->ctrlCanvas, nullptr) << "a canvas is added when the view has none";
    EXPECT_EQ(a->ctrlCanvas.get(), a->GetComponent<rt::Canvas>());
    EXPECT_TRUE(a->boundWithCanvas);
    EXPECT_EQ(a->WindowPriority, EWindowPriority::UILayer0);
    EXPECT_EQ(a->WindowOpenAnim, EWindowAnim::None);
    EXPECT_FLOAT_EQ(a->OpenAnimTime, 0.25f);
    EXPECT_EQ(a->WindowCloseAnim, EWindowAnim::None);
    EXPECT_FLOAT_EQ(a->CloseAnimTime, 0.25f);
    EXPECT_FALSE(a->m_UseMask);
    EXPECT_FLOAT_EQ(a->m_MaskAlpha, 0.75f);

    auto* b = scene().Clone(*set)->GetComponent<ProbeCtrl>();
    EXPECT_EQ(b->ctrlCanvas->order(), 7) << "the view's own canvas is taken";
    // Guards against a second canvas being added beside the one from the view.
    EXPECT_EQ(b->object().GetComponents<rt::Canvas>().size(), 1u);
    EXPECT_EQ(b->WindowPriority, EWindowPriority::UILayer30);
    EXPECT_EQ(b->WindowOpenAnim, EWindowAnim::Scale);
    EXPECT_FLOAT_EQ(b->OpenAnimTime, 0.5f);
    EXPECT_EQ(b->WindowCloseAnim, EWindowAnim::Scale);
    EXPECT_FLOAT_EQ(b->CloseAnimTime, 0.4f);
    EXPECT_TRUE(b->m_UseMask);
    EXPECT_FLOAT_EQ(b->m_MaskAlpha, 0.3f);

    // A number in the template is the enumerator's value, not the figure in its name.
    EXPECT_EQ(scene().Clone(*numbered)->GetComponent<ProbeCtrl>()->WindowPriority,
              EWindowPriority::UILayer20)
        << "15 is UILayer20";
}

TEST_F(WindowBaseTest, OpenScaleGrowsFromZeroWithBackOutOverOpenAnimTime) {
    WriteView("AnimWindow", {.openAnim = "Scale", .openTime = 0.5f});
    AnimWindow* w = Open<AnimWindow>();
    // Read before any frame has run: the window must start at zero, or it would flash at full size
    // first.
    EXPECT_EQ(ScaleOf(w), 0.0f);
    float peak = 0;
    // 0.5 s is 30 frames, so the loop stops one short of the end. At frame 15, for example, t = 15
    // / 60 / 0.5 = 0.5.
    for (int frame = 1; frame <= 29; ++frame) {
        Frames(1);
        const float t = frame / 60.0f / 0.5f;
        ASSERT_NEAR(ScaleOf(w), rt::EaseValue(rt::Ease::OutBack, t), 1e-3) << "frame " << frame;
        peak = std::max(peak, ScaleOf(w));
    }
    EXPECT_GT(peak, 1.05f) << "back-out overshoots before it settles";
    // Passes the end of the animation with two frames to spare, after which the scale must be
    // exactly 1 and not merely close to it.
    Frames(3);
    EXPECT_EQ(ScaleOf(w), 1.0f);
    EXPECT_EQ(w->AnimRoot()->transform().localScale().y, 1.0f);

    manager()->CloseUI<AnimWindow>();
    // Replaces the view between two openings; the next Open has to pick up the settings without an
    // animation.
    WriteView("AnimWindow", {});
    Frames(1);
    w = Open<AnimWindow>();
    EXPECT_EQ(ScaleOf(w), 1.0f) << "without an animation the window shows at once";
}

TEST_F(WindowBaseTest, CloseScaleKeepsTheViewForCloseAnimTimeButNotTheListing) {
    WriteView("AnimWindow", {.closeAnim = "Scale", .closeTime = 0.25f});
    AnimWindow* w = Open<AnimWindow>();
    // Follows the view without keeping it alive, which is what the checks for null below rely on.
    rt::Ref<rt::SceneObject> view(w->PanelRoot());
    ASSERT_TRUE(manager()->CloseUI<AnimWindow>());
    EXPECT_EQ(manager()->GetUI<AnimWindow>(), nullptr);
    // The window is off the list but still readable through w, because it lives on while its view
    // animates.
    EXPECT_EQ(ScaleOf(w), 1.0f);
    float peak = 0;
    // 0.25 s is 15 frames, so through frame 14 the view must still exist.
    for (int frame = 1; frame <= 14; ++frame) {
        Frames(1);
        ASSERT_NE(view, nullptr) << "frame " << frame;
        const float t = frame / 60.0f / 0.25f;
        // Closing runs the curve backwards from 1. InBack dips below zero at first, so 1 minus it
        // rises above 1 before it falls, which the peak check relies on.
        ASSERT_NEAR(ScaleOf(w), 1.0f - rt::EaseValue(rt::Ease::InBack, t), 1e-3);
        peak = std::max(peak, ScaleOf(w));
    }
    EXPECT_GT(peak, 1.0f) << "back-in pulls back before it shrinks";
    Frames(3);
    EXPECT_EQ(view, nullptr);

    // Without a close animation the view goes at the end of the frame.
    WriteView("AnimWindow", {});
    w = Open<AnimWindow>();
    view = w->PanelRoot();
    manager()->CloseUI<AnimWindow>();
    // The view is only marked at this point; it still exists until the frame ends.
    EXPECT_TRUE(view->IsDestroyPending());
    Frames(1);
    EXPECT_EQ(view, nullptr);
}

TEST_F(WindowBaseTest, TheMaskLiesBehindTheContentAndCallsTheLatestClickHandler) {
    WriteView("MaskWindow", {.useMask = true, .maskAlpha = 0.5f});
    MaskWindow* w = Open<MaskWindow>();
    rt::SceneObject* view = w->PanelRoot();
    // Children are drawn in order, so the mask has to come first to lie behind the content.
    ASSERT_EQ(view->children().size(), 2u);
    rt::SceneObject* mask = view->children().front();
    EXPECT_EQ(mask->name(), "UIAutoMask_Created by Mask ScreenManager");
    EXPECT_EQ(view->children().back(), w->AnimRoot()) << "the animated child stays the content";
    EXPECT_EQ(mask->GetComponent<rt::Image>()->color(), (rt::Color{0, 0, 0, 0.5f}));

    // Taps off the content reach the mask; taps on the content do not.
    Frames(1);
    // The first hit is the topmost one. This point near the corner misses the content, while {540,
    // 960} is the middle of the 1080 × 1920 screen, where the content covers the mask.
    const auto corner = rt::PointerRouter::Raycast({20, 20});
    ASSERT_FALSE(corner.empty());
    EXPECT_EQ(corner.front().object, mask);
    const auto centre = rt::PointerRouter::Raycast({540, 960});
    ASSERT_FALSE(centre.empty());
    EXPECT_EQ(centre.front().object, w->AnimRoot());

    auto* button = mask->GetComponent<rt::Button>();
    ASSERT_NE(button, nullptr);
    button->Press();  // no handler yet: nothing happens
    std::vector<std::string> clicks;
    w->AddMaskClickAction([&] { clicks.push_back("first"); });
    // Takes the place of the first handler instead of joining it, so one press gives the single
    // entry "second".
    w->AddMaskClickAction([&] { clicks.push_back("second"); });
    button->Press();
    EXPECT_EQ(clicks, (std::vector<std::string>{"second"}));
}

TEST_F(WindowBaseTest, AddUpdateActionReplacesTheEarlierHandler) {
    WriteView("AnimWindow", {});
    AnimWindow* w = Open<AnimWindow>();
    int first = 0, second = 0;
    // Both handlers are set before a frame runs, so the first is replaced without a single call,
    // while the second runs once in each of the three frames.
    w->CtrlBase()->AddUpdateAction([&] { ++first; });
    w->CtrlBase()->AddUpdateAction([&] { ++second; });
    Frames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    // A null action clears the handler, and the next frame must cope with having none.
    w->CtrlBase()->AddUpdateAction(nullptr);
    Frames(1);
    EXPECT_EQ(second, 3);
}

TEST_F(WindowBaseTest, ExampleWindowListensOnlyWhileItsViewLives) {
    // Created before the window opens, so that the final count covers everything logged from the
    // opening on.
    LogCapture log;
    ExampleWindow* w = Open<ExampleWindow>();
    ASSERT_NE(w->Ctrl(), nullptr);
    ASSERT_NE(w->Ctrl()->txtLv, nullptr);
    EXPECT_EQ(w->Ctrl()->txtLv->text(), "20");
    ExampleWindow::ExampleFEvent.BroadCastEvent();
    EXPECT_EQ(Infos(log), (std::vector<std::string>{"ExampleEvent"}));

    manager()->CloseUI<ExampleWindow>();
    // No frame has run since the close, so the view is still there; the silence shows that closing
    // itself ends the subscription.
    ExampleWindow::ExampleFEvent.BroadCastEvent();
    Frames(30);  // past the close animation: the view and its controller are gone
    ExampleWindow::ExampleFEvent.BroadCastEvent();
    EXPECT_EQ(Infos(log), (std::vector<std::string>{"ExampleEvent"}));

    // The controller alone ends the subscription when the view goes some other way.
    w = Open<ExampleWindow>();
    rt::SceneObject* view = w->PanelRoot();
    // Goes round CloseUI, so the window's own closing code does not run and the controller has to
    // end the subscription.
    view->scene().Destroy(view);
    Frames(1);
    ExampleWindow::ExampleFEvent.BroadCastEvent();
    EXPECT_EQ(Infos(log), (std::vector<std::string>{"ExampleEvent"}));
    EXPECT_EQ(log.lines.size(), 1u) << "and nothing else was logged";
}

TEST_F(WindowBaseTest, TheDemoComponentOpensTheExampleBeforeItsFirstFrame) {
    scene().CreateObject("Demo")->AddComponent<vexa::uiframework::UIFrameworkDemoStart>();
    // Adding the component opens nothing yet; the window appears in the frame that follows.
    EXPECT_EQ(manager()->GetUI<ExampleWindow>(), nullptr);
    Frames(1);
    ExampleWindow* w = manager()->GetUI<ExampleWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OpenParam(), nullptr);
    EXPECT_NE(w->PanelRoot(), nullptr);
}

TEST_F(WindowBaseTest, AViewWithTheWrongControllerIsAnErrorNotACrash) {
    // One view has a controller of the wrong type, the other has none. The first still loads and
    // gets null from GetCtrl; the second does not load but stays listed, so it can be closed.
    WriteView("MismatchWindow", {.ctrlType = "UICtrlBase"});
    WriteView("NoCtrlWindow", {.ctrlType = "UiGroup", .controllerKeys = false});
    LogCapture log;
    MismatchWindow* w = Open<MismatchWindow>();
    EXPECT_TRUE(w->asked);
    EXPECT_EQ(w->seen, nullptr);
    NoCtrlWindow* n = Open<NoCtrlWindow>();
    EXPECT_FALSE(n->loaded);
    EXPECT_EQ(manager()->GetUI<NoCtrlWindow>(), n);
    // Comparing the whole list also shows that each fault is reported once and nothing else is
    // logged.
    EXPECT_EQ(
        log.lines,
        (std::vector<LogCapture::Line>{
            {rt::LogType::Error,
             "MismatchWindow expects controller ExampleUICtrl but the view MismatchWindow "
             "carries UICtrlBase"},
            {rt::LogType::Error, "NoCtrlWindow: the view NoCtrlWindow carries no UICtrlBase"}}));
    rt::Ref<rt::SceneObject> view(n->PanelRoot());
    manager()->CloseUI<NoCtrlWindow>();
    Frames(1);
    EXPECT_EQ(view, nullptr) << "its view still goes on close";
}

TEST_F(WindowBaseTest, TheTopExampleOpensByNameOverTheExampleAndClosesOnAMaskTap) {
    LogCapture log;
    EXPECT_TRUE(vexa::uiframework::OpenWindowByName("ExampleWindow"));
    EXPECT_TRUE(vexa::uiframework::OpenWindowByName("ExampleTopWindow"));
    // An unknown name gives false and a warning, the only line the whole test may log.
    EXPECT_FALSE(vexa::uiframework::OpenWindowByName("NoSuchWindow"));
    auto* top = manager()->GetUI<vexa::uiframework::ExampleTopWindow>();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(manager()->GetLayerThanTNum<ExampleWindow>(), 1);
    Frames(20);

    rt::SceneObject* mask = top->PanelRoot()->children().front();
    ASSERT_EQ(mask->name(), "UIAutoMask_Created by Mask ScreenManager");
    mask->GetComponent<rt::Button>()->Press();
    // Checked without running a frame, as the press takes the top window off the list at once and
    // leaves the one below it open.
    EXPECT_EQ(manager()->GetUI<vexa::uiframework::ExampleTopWindow>(), nullptr);
    EXPECT_NE(manager()->GetUI<ExampleWindow>(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].type, rt::LogType::Warning);
    EXPECT_EQ(log.lines[0].message, "WindowRegistry: no window class named NoSuchWindow");
}

TEST_F(WindowBaseTest, ASubWindowIsInitialisedOnceWhole) {
    // Tells when Init is called. A call from the base class's constructor would not reach this
    // override and would leave inits at 0, so a count of 1 means Create calls it after
    // construction, and only once.
    struct Part : vexa::uiframework::SubWindowBase {
        using SubWindowBase::SubWindowBase;
        int inits = 0;
        void Init() override { ++inits; }
    };
    auto* ctrl = scene().CreateObject("Part")->AddComponent<vexa::uiframework::UISubCtrlBase>();
    auto part = vexa::uiframework::SubWindowBase::Create<Part>(ctrl);
    EXPECT_EQ(part->inits, 1);
    EXPECT_EQ(part->CtrlBase(), ctrl);
}

}  // namespace windows_test
