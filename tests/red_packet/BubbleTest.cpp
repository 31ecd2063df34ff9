/*
 * Drives the floating bubble and its toast through the fixture's simulated engine and scripted
 * server answers, with no real network or clock. A test makes a bubble, logs in where the
 * remaining count matters, advances simulated frames and then reads the bubble's public state. The
 * movement tests use a small parsed template whose area gives round bounds, while the others clone
 * the built-in asset. A scripted answer is set before the press that needs it, and frames must run
 * afterwards before the result can be read.
 */
#include <gtest/gtest.h>

#include "red_packet/BubblePlane.h"
#include "red_packet/ReceiveGoldWindow.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/red_packet/GoldLayerFixture.h"
#include "ui_framework/GameUIManager.h"

namespace {

using vexa::BubbleManager;
using vexa::BubblePlane;
using vexa::RedEnvelopeManager;
using vexa::uiframework::GameUIManager;

class BubbleTest : public brimo::test::GoldLayerFixture {
  protected:
    // Visibility is read from the button's own flag, because the bubble hides its button child and
    // not the object that carries the component.
    static bool Shown(BubblePlane* b) { return b->clickBtn->object().activeOwn(); }
    // The button is also what moves, so positions are local to the bubble's root and can be
    // compared with the borders directly.
    static rt::Vec3 At(BubblePlane* b) { return b->clickBtn->transform().localPosition(); }
};

TEST_F(BubbleTest, AnAreaOf600By400KeepsTheCentreWithin250And150) {
    // Each border is half the side less the radius: 600 / 2 - 50 = 250 across and 400 / 2 - 50 =
    // 150 up and down.
    BubblePlane* bubble = MakeBubble({600, 400}, 50);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->moveLeftBorder, -250);
    EXPECT_EQ(bubble->moveRightBorder, 250);
    EXPECT_EQ(bubble->moveDownBorder, -150);
    EXPECT_EQ(bubble->moveUpBorder, 150);
    EXPECT_FALSE(Shown(bubble)) << "hidden until its time";
    EXPECT_NEAR(bubble->moveDir.Length(), 1, 1e-5);
    EXPECT_EQ(bubble->moveDir.z, 0);

    // Each activation may choose a new place, so one call would prove little; 200 of them must all
    // land inside the borders.
    for (int i = 0; i < 200; ++i) {
        bubble->SetPlaneActive(true);
        const rt::Vec3 p = At(bubble);
        ASSERT_TRUE(p.x >= -250 && p.x <= 250 && p.y >= -150 && p.y <= 150) << p.x << ", " << p.y;
    }
    // Drifting (hidden or not) for a while at a high speed never leaves the area.
    bubble->moveSpeed = 5000;
    // At 5000 units a second a 0.02 s frame moves 100 units, so the bubble keeps running into the
    // borders. The direction must keep length 1 through all those turns, or the speed would creep.
    for (int i = 0; i < 300; ++i) {
        Frame();
        const rt::Vec3 p = At(bubble);
        ASSERT_TRUE(p.x >= -250 && p.x <= 250 && p.y >= -150 && p.y <= 150) << p.x << ", " << p.y;
        ASSERT_NEAR(bubble->moveDir.Length(), 1, 1e-4);
    }
}

TEST_F(BubbleTest, PassingTheRightBoundPutsItOnTheBoundAndTurnsItLeft) {
    BubblePlane* bubble = MakeBubble({600, 400}, 50);
    bubble->moveDir = {1, 0, 0};
    bubble->clickBtn->transform().SetLocalPosition({248, 10, 0});
    Frame();  // 180 units a second over 0.02 s would reach 251.6
    EXPECT_FLOAT_EQ(At(bubble).x, 250);
    EXPECT_FLOAT_EQ(At(bubble).y, 10);
    EXPECT_EQ(bubble->moveDir, (rt::Vec3{-1, 0, 0}));
    Frame();
    // The turned direction takes effect on the next frame, a full step of 180 × 0.02 = 3.6 back
    // from the bound.
    EXPECT_FLOAT_EQ(At(bubble).x, 250 - 3.6f);

    // The other three bounds, each turning its own axis only.
    bubble->moveDir = {-0.6f, 0.8f, 0};
    // The step would reach (-252, 152), past two bounds at once, so both coordinates are clamped
    // and both signs flip in a single call.
    EXPECT_EQ(bubble->BorderCheck({-249, 149, 0}, {-3, 3, 0}), (rt::Vec3{-250, 150, 0}));
    EXPECT_EQ(bubble->moveDir, (rt::Vec3{0.6f, -0.8f, 0}));
    // Only y passes its bound here (-152), so x keeps the sign it got from the call before.
    EXPECT_EQ(bubble->BorderCheck({0, -149, 0}, {0, -3, 0}), (rt::Vec3{0, -150, 0}));
    EXPECT_EQ(bubble->moveDir, (rt::Vec3{0.6f, 0.8f, 0}));
}

TEST_F(BubbleTest, NoBubblesLeftAtLoginOrInAnAnswerMeansNoMoreShowings) {
    RedEnvelopeManager* manager = Login(R"({"id": 7, "surplusBubbleCount": 0, "goldList": "[]"})",
                                        GoldConfig(3, 1));
    BubblePlane* bubble = MakeBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->countInterval, 1);
    RunFor(5);
    EXPECT_FALSE(Shown(bubble)) << "the login granted none";

    // The count is changed in the manager's login data without a new login, so the bubble has to
    // read it afresh when its interval ends.
    manager->GcLogin.surplusBubbleCount = 2;
    RunFor(1.1);
    ASSERT_TRUE(Shown(bubble)) << "shown once the interval has passed";
    Answer("bubble/receive", {200, R"({"currentGold": 250, "surplusBubbleCount": 0, "gold": 250})"});
    bubble->clickBtn->Press();
    Frames(3);
    EXPECT_FALSE(Shown(bubble));
    EXPECT_EQ(manager->GcLogin.surplusBubbleCount, 0) << "the answer's count is the login's now";
    EXPECT_EQ(BubblePlane::BubblesPaid(), 1);
    auto* window = GameUIManager::GetInstance()->GetUI<vexa::ReceiveGoldWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Gold(), 250);
    GameUIManager::GetInstance()->CloseUI<vexa::ReceiveGoldWindow>();
    RunFor(5);
    EXPECT_FALSE(Shown(bubble)) << "none left";
}

TEST_F(BubbleTest, TwoTapsSendOneRequestAndAFailureLetsItBeTappedAgain) {
    Login(R"({"id": 7, "surplusBubbleCount": 5, "goldList": "[]"})", GoldConfig(3, 0.5f));
    BubblePlane* bubble = MakeBubble();
    RunFor(0.6);
    ASSERT_TRUE(Shown(bubble));

    Answer("bubble/receive", {500, ""});
    // Both presses come before any frame runs, so no answer can have arrived between them. The
    // first sets isSendMsg, and that flag alone must stop the second from sending or tracking
    // anything.
    bubble->clickBtn->Press();
    bubble->clickBtn->Press();
    EXPECT_TRUE(bubble->isSendMsg);
    Frames(3);
    EXPECT_EQ(SeenAt("/api/bubble/receive").size(), 1u);
    ASSERT_EQ(tracked_.size(), 1u);
    EXPECT_EQ(tracked_[0].event, "clickBubblePlane");
    EXPECT_EQ(tracked_[0].parameters.at("playerId"), "7");
    EXPECT_FALSE(bubble->isSendMsg) << "the failure frees the bubble";
    EXPECT_TRUE(Shown(bubble));

    Answer("bubble/receive", {200, R"({"surplusBubbleCount": 4, "gold": 120})"});
    bubble->clickBtn->Press();
    Frames(3);
    // SeenAt counts from the start of the test: the failed request and this retry make two.
    EXPECT_EQ(SeenAt("/api/bubble/receive").size(), 2u);
    ASSERT_TRUE(bubble->gcBubble);
    EXPECT_EQ(bubble->gcBubble->gold, 120);
    EXPECT_FALSE(Shown(bubble));
    EXPECT_NE(GameUIManager::GetInstance()->GetUI<vexa::ReceiveGoldWindow>(), nullptr);
}

TEST_F(BubbleTest, TheToastStartsAFifthBelowTheMiddleAndRisesToAQuarterAbove) {
    MakeBubble();
    BubbleManager* toast = BubbleManager::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->tipsText->object().activeOwn());
    EXPECT_FALSE(toast->tipsBG->enabled());
    EXPECT_FLOAT_EQ(toast->tipsBG->transform().localScale().x, 1) << "1080 / 1080";

    toast->ShowNoEnoughMoney();
    EXPECT_EQ(toast->tipsText->text(), "金币不足");
    EXPECT_TRUE(toast->tipsText->object().activeOwn());
    EXPECT_TRUE(toast->tipsBG->enabled());
    // The start height is -1920 / 5 = -384, measured from the middle of the fixture's
    // 1920-pixel-high screen.
    EXPECT_FLOAT_EQ(toast->tipsBG->transform().localPosition().y, -384);
    RunFor(1);
    toast->ShowTips("again");  // restarts from the bottom
    EXPECT_FLOAT_EQ(toast->tipsBG->transform().localPosition().y, -384);
    // The 2.05 s count from the second call, so the restarted rise must be complete by then. It
    // ends at 1920 / 4 = 480, where text and background are hidden but the position stays
    // readable.
    RunFor(2.05);
    EXPECT_FLOAT_EQ(toast->tipsBG->transform().localPosition().y, 480);
    EXPECT_FALSE(toast->tipsText->object().activeOwn());
    EXPECT_FALSE(toast->tipsBG->enabled());
}

}  // namespace
