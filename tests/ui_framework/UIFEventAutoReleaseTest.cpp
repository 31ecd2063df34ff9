/*
 * Checks that a controller component ends the event subscriptions handed to it when it is
 * destroyed, while other handlers of the same events go on. AutoRelease() stores the token from
 * Subscribe(); destruction releases the stored tokens first and then runs OnDestroyed(). Handlers
 * and hook write to one shared list, which makes that order visible.
 */
#include "ui_framework/UIFEventAutoRelease.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "ui_framework/FEvent.h"

namespace {

using vexa::uiframework::FEvent;
using vexa::uiframework::UIFEventAutoRelease;

std::vector<std::string> calls;

struct TestCtrl : UIFEventAutoRelease {
    using UIFEventAutoRelease::releaseIDList;
    // Event to broadcast from the hook, showing which handlers are still attached at that moment;
    // null where a test does not need it.
    FEvent<>* probe = nullptr;
    void OnDestroyed() override {
        calls.push_back("hook");
        if (probe) probe->BroadCastEvent();
    }
};

// Plays the window: a plain object whose handlers end with its controller.
struct TestWindow {
    std::string id;
    void OnScore() { calls.push_back(id + ".score"); }
    void OnLevel(int level) { calls.push_back(id + ".level" + std::to_string(level)); }
};

class UIFEventAutoReleaseTest : public ::testing::Test {
  protected:
    void SetUp() override { calls.clear(); }
    rt::Engine engine;
};

TEST_F(UIFEventAutoReleaseTest, DestroyingTheControllerEndsOnlyItsSubscriptions) {
    FEvent<> score;
    FEvent<int> level;
    TestWindow window{"win"}, other{"other"};
    auto* view = engine.scene().CreateObject("View");
    auto* ctrl = view->AddComponent<TestCtrl>();
    ctrl->AutoRelease(score.Subscribe({&window, &TestWindow::OnScore}));
    ctrl->AutoRelease(level.Subscribe({&window, &TestWindow::OnLevel}));
    // Added without handing a token to the controller, so these two must survive it.
    score.AddEventHandler({&other, &TestWindow::OnScore});
    level.AddEventHandler({&other, &TestWindow::OnLevel});

    score.BroadCastEvent();
    level.BroadCastEvent(2);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"win.score", "other.score", "win.level2", "other.level2"}));

    calls.clear();
    engine.scene().Destroy(view);
    engine.Frame();
    score.BroadCastEvent();
    level.BroadCastEvent(3);
    // The hook entry comes from the frame that destroyed the view, before the two broadcasts.
    EXPECT_EQ(calls, (std::vector<std::string>{"hook", "other.score", "other.level3"}));
}

TEST_F(UIFEventAutoReleaseTest, RemoveAllListenerKeepsTheListAndTheHookRunsAfterIt) {
    FEvent<> score;
    TestWindow window{"win"};
    auto* view = engine.scene().CreateObject("View");
    auto* ctrl = view->AddComponent<TestCtrl>();
    ctrl->AutoRelease(score.Subscribe({&window, &TestWindow::OnScore}));
    // A null token is accepted and takes a place in the list, hence the size of 2 below.
    ctrl->AutoRelease(nullptr);
    ctrl->RemoveAllListener();
    // Tokens stay in the list after release, so a second call releases them again and must do no
    // harm.
    ctrl->RemoveAllListener();
    EXPECT_EQ(ctrl->releaseIDList.size(), 2u);
    score.BroadCastEvent();
    EXPECT_TRUE(calls.empty());

    score.AddEventHandler({&window, &TestWindow::OnScore});
    ctrl->probe = &score;
    engine.scene().Destroy(view);
    engine.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"hook"}))
        << "the kept token released the re-added handler before the hook broadcast";
}

}  // namespace
