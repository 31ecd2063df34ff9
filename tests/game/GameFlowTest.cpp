/*
 * Plays the whole game through its windows: a game starts, balls drop and merge, a loss or a
 * top-level merge opens a window, and the next game begins. Input goes in as pointer drops, clicks
 * on controls or the script's drop action; results are read from labels, the list of live balls
 * and the report. StartGame fills the pointers the other helpers use, so it comes before them,
 * while seams and settings that act during start-up must be set before it. A drop counts only once
 * a ball is ready, hence the frequent wait for Ready.
 */
#include <nlohmann/json.hpp>

#include "game/GameLoseWindow.h"
#include "game/GameLoseWindowCtrl.h"
#include "game/GameScriptSupport.h"
#include "game/MainWindow.h"
#include "game/MainWindowCtrl.h"
#include "game/MergeBrimoWindow.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Font.h"
#include "runtime/ui/GlyphAtlas.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Utf8.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

using vexa::uiframework::GameUIManager;
using vexa::uiframework::WindowBase;

/// The whole game scene, as the program builds it: the controller opens the main window in
/// the first frame, which measures the board and starts a game.
class GameFlowTest : public GameTest {
  protected:
    // Takes the managers from their singletons, because BuildGameScene creates them itself and
    // MakeBoard is not used here. `effects` is not filled and stays null. The window can be looked
    // up only after the frame, in which it is opened.
    void StartGame() {
        BuildGameScene(scene());
        engine.Frame();
        windows = GameUIManager::GetInstance();
        balls = BallManager::Instance();
        ctrl = GameCtrl::Instance();
        ground = GroundManager::Instance();
        ASSERT_NE(windows->GetUI<MainWindow>(), nullptr);
    }
    MainWindow* Main() { return windows->GetUI<MainWindow>(); }
    // A new ball is among the live balls while it still grows, but currBall holds it only when it
    // can be dropped. After StartGame, LiveBalls() is therefore 1 while Ready() is still false.
    bool Ready() { return bool(balls->currBall); }
    // The extra frame lets the effects of the click, such as a closed window, settle before the
    // test looks at them.
    void Click(rt::Component* control) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(rt::PointerRouter::current()->Click(control->object()));
        engine.Frame();
    }
    /// Runs the drop verb where the host does: at the start of a frame.
    bool ScriptDrop(nlohmann::ordered_json argument) {
        // The closure holds references to `ran` and `argument`; this works because it runs inside
        // the Frame call below, before the function returns. If it did not run, the result would
        // stay false.
        bool ran = false;
        input->Next([&] { ran = RunDropAction(argument); });
        engine.Frame();
        return ran;
    }
    nlohmann::ordered_json Report() {
        nlohmann::ordered_json r;
        AddGameReportFields(r);
        return r;
    }

    GameUIManager* windows = nullptr;
};

TEST_F(GameFlowTest, TheMainWindowMeasuresTheBoardBuildsTheWallsAndStartsAGame) {
    // The fixture has already set these to the expected values. Clearing them makes the checks
    // below prove that the window measured the board.
    GlobalSetting::Ground_Bottom = GlobalSetting::Ground_Top = 0;
    GlobalSetting::BallShootPos = {};
    int bannerRequests = 0;
    // Set before StartGame because the request comes while the scene starts. The counter is a
    // local, and the fixture's destructor resets the seam before another test can call it.
    GameSeams::showBannerAd = [&] { ++bannerRequests; };
    StartGame();
    EXPECT_EQ(bannerRequests, 1) << "the controller asks for the banner once, at creation";
    EXPECT_NEAR(GlobalSetting::Ground_Bottom, kFloorY, 0.02f);
    EXPECT_NEAR(GlobalSetting::Ground_Top, kEndLineY, 0.02f);
    EXPECT_NEAR(GlobalSetting::BallShootPos.x, 0, 1e-3);
    EXPECT_NEAR(GlobalSetting::BallShootPos.y, kDropY, 0.02f);
    EXPECT_NEAR(ground->GetScreenWidth(), kHalfWidth, 1e-3);
    ASSERT_TRUE(ground->bottom);
    // The floor box is 10 units high and its upper face lies on the floor line, so its centre is 5
    // lower: -7 - 5 = -12.
    EXPECT_NEAR(ground->bottom->object().transform().position().y, kFloorY - 5, 0.02f);
    EXPECT_FALSE(Main()->Ctrl()->checkLine->object().activeOwn());
    EXPECT_EQ(Main()->Ctrl()->score->text(), "0");
    EXPECT_EQ(LiveBalls(), 1);
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    EXPECT_EQ(Report()["open_windows"], nlohmann::ordered_json::array({"MainWindow"}));
}

TEST_F(GameFlowTest, TheShownScoreClimbsOneStepAtATimeAndDropsAtOnce) {
    StartGame();
    balls->SetCurrScore(20);
    std::vector<std::pair<int, float>> shown;  // (value, time) at each change
    // 120 frames are 2 s. A frame lasts about 0.0167 s, less than the 0.02 s required between
    // steps, so a step takes two frames or more; at two frames, 20 steps need about 0.67 s and fit
    // in.
    for (int f = 0; f < 120; ++f) {
        engine.Frame();
        const int v = std::stoi(Main()->Ctrl()->score->text());
        if (shown.empty() || shown.back().first != v) shown.emplace_back(v, rt::Time::time());
    }
    ASSERT_EQ(shown.size(), 21u) << "0, 1, ... 20";
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, shown[i - 1].first + 1);
        // The first entry carries the time when the loop began to look, not when 0 was first
        // shown, so the gap between 0 and 1 says nothing about the pace.
        if (i >= 2) {
            EXPECT_GE(shown[i].second - shown[i - 1].second, 0.02f);
        }
    }
    balls->SetCurrScore(0);
    engine.Frame();
    EXPECT_EQ(Main()->Ctrl()->score->text(), "0") << "a new game shows 0 at once";
}

TEST_F(GameFlowTest, TheWarningLineBlinksForTwoSecondsAndIsNotRestartedMeanwhile) {
    StartGame();
    rt::Image* line = Main()->Ctrl()->checkLine.get();
    Main()->ShowCheckLine();
    EXPECT_TRUE(line->object().activeOwn());
    // The alpha is near 0 after 0.2 s and near 1 again after 0.4 s, so one blink takes 0.4 s and
    // five of them fill the 2 s.
    Seconds(0.2f);
    EXPECT_LT(line->color().a, 0.1f);
    Seconds(0.2f);
    EXPECT_GT(line->color().a, 0.9f);
    // A second trigger, 0.4 s after the first. At 1.9 s the line must still be on and at 2.05 s
    // off; had the trigger started the blinking again, it would last until 2.4 s.
    GlobalSetting::TriggerGroundCheck.BroadCastEvent();
    Seconds(1.5f);
    EXPECT_TRUE(line->object().activeOwn());
    Seconds(0.15f);
    EXPECT_FALSE(line->object().activeOwn()) << "ends 2 s after the first call";
    EXPECT_FLOAT_EQ(line->color().a, 1);
}

TEST_F(GameFlowTest, ALossFlashesClearsFromTheTopAndOpensTheGameOverWindowAfterTheLastBall) {
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    BallBase* low = PlaceBall(3, {-2, kFloorY + 0.6f});
    BallBase* high = PlaceBall(1, {2, 2});
    // Both balls are frozen so that they keep their heights, 2 and -6.4, since the order of
    // clearing depends on height. Unfrozen, `high` would fall during the flash.
    high->SetSimulate(false);
    low->SetSimulate(false);
    balls->SetCurrScore(750);
    ctrl->GameOver(high);
    ctrl->GameOver(nullptr);  // ignored while over
    Seconds(1.5f);
    EXPECT_TRUE(high->object().activeOwn()) << "still flashing";
    EXPECT_EQ(LiveBalls(), 3);
    EXPECT_EQ(Report()["balls"], 3);
    // The waiting ball (top), then `high`, then `low`, 0.25 s apart; the window after the
    // last wait.
    ASSERT_TRUE(RunUntil([&] { return !high->object().activeOwn(); }, 0.5f));
    EXPECT_TRUE(low->object().activeOwn());
    EXPECT_EQ(Report()["balls"], 1) << "the report counts the balls still shown";
    ASSERT_TRUE(RunUntil([&] { return !low->object().activeOwn(); }, 0.3f));
    // Marks when the last ball went. The window must be absent at this moment and appear one more
    // wait of 0.25 s later.
    const float lastGone = rt::Time::time();
    EXPECT_EQ(windows->GetUI<GameLoseWindow>(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return windows->GetUI<GameLoseWindow>() != nullptr; }, 0.5f));
    EXPECT_NEAR(rt::Time::time() - lastGone, 0.25f, 0.02f);
    EXPECT_FALSE(balls->currBall);
    EXPECT_EQ(Report()["open_windows"],
              nlohmann::ordered_json::array({"MainWindow", "GameLoseWindow"}));
    EXPECT_EQ(Report()["game_over"], true);

    GameLoseWindowCtrl* lose = windows->GetUI<GameLoseWindow>()->Ctrl();
    // The settings store is new for each test, so there is no earlier best score and 750 is shown
    // as both the current and the best one.
    EXPECT_EQ(lose->currScore->text(), "750");
    EXPECT_EQ(lose->maxScore->text(), "750");
    EXPECT_NE(lose->tips->text().find("52.00"), std::string::npos) << lose->tips->text();
    EXPECT_TRUE(lose->step1Btn->object().activeOwn());
    EXPECT_FALSE(lose->step2Plane->activeOwn());
}

TEST_F(GameFlowTest, TheGameOverWindowOpensWithEveryGlyphItShowsAlreadyMade) {
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    balls->SetCurrScore(4096);
    // Lays the texts out by hand, so that a glyph still missing is made at this point and shows up
    // in the next fingerprint.
    auto layOutAll = [&] {
        for (rt::Text* t : scene().FindAll<rt::Text>()) t->layout();
    };
    // Describes the shared atlas by the width and version of each page. A glyph made late would
    // show as an added page, another width or another version. Without an atlas the list is empty,
    // which the check on `before` refuses, because two empty lists would compare as equal.
    auto fingerprint = [] {
        std::vector<std::pair<int, std::uint32_t>> out;
        const auto atlas = rt::Font::SharedAtlas();
        for (int i = 0; atlas && i < atlas->pageCount(); ++i)
            out.emplace_back(atlas->page(i)->width(), atlas->page(i)->version());
        return out;
    };
    layOutAll();
    const auto before = fingerprint();
    ASSERT_FALSE(before.empty());

    ctrl->GameOver(nullptr);
    ASSERT_TRUE(RunUntil([&] { return windows->GetUI<GameLoseWindow>() != nullptr; }, 3));
    Seconds(0.4f);
    GameLoseWindowCtrl* lose = windows->GetUI<GameLoseWindow>()->Ctrl();
    // Laid out before and after the click, because the click swaps the first step's button for the
    // second step's panel and the texts of both must find their glyphs ready.
    layOutAll();
    Click(lose->step1Btn.get());
    layOutAll();
    EXPECT_EQ(lose->currScore->text(), "4096");
    EXPECT_EQ(fingerprint(), before) << "the window's labels, scores and tips line were made ahead";
}

TEST_F(GameFlowTest, TheNextGameKeepsTheMergeCountAndStartsAfresh) {
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    // The centres are 1.4 apart, near enough for the two level 4 balls to meet and merge into one
    // of level 5, which raises the merge count to 1.
    PlaceBall(4, {-0.7f, kFloorY + 0.72f});
    PlaceBall(4, {0.7f, kFloorY + 0.72f});
    ASSERT_TRUE(RunUntil([&] { return GameCtrl::MergeCount == 1; }, 1));
    EXPECT_EQ(balls->currMaxLevelBall, 5);
    ctrl->GameOver(nullptr);
    ASSERT_TRUE(RunUntil([&] { return windows->GetUI<GameLoseWindow>() != nullptr; }, 3));
    Seconds(0.4f);  // the window's open animation
    GameLoseWindowCtrl* lose = windows->GetUI<GameLoseWindow>()->Ctrl();
    Click(lose->step1Btn.get());
    EXPECT_FALSE(lose->step1Btn->object().activeOwn());
    EXPECT_TRUE(lose->step2Plane->activeOwn());
    Click(lose->nextBtn.get());

    EXPECT_EQ(windows->GetUI<GameLoseWindow>(), nullptr);
    EXPECT_FALSE(ctrl->isGameOver);
    EXPECT_EQ(balls->CurrScore(), 0);
    EXPECT_EQ(balls->currMaxLevelBall, 1);
    // The merge count is static and runs on across games, while score and highest level go back to
    // 0 and 1. The fixture's constructor clears it, so the 1 comes from this test alone.
    EXPECT_EQ(GameCtrl::MergeCount, 1);
    EXPECT_EQ(LiveBalls(), 1);
    EXPECT_EQ(windows->GetUI<MainWindow>(), Main()) << "the main window is reused";
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    // A used drop empties currBall, so this shows that the closed window no longer blocks the
    // board.
    Drop(1);
    EXPECT_FALSE(balls->currBall) << "the board takes input again";
}

TEST_F(GameFlowTest, TheBestScoreIsKeptAndOnlyRaised) {
    struct Case {
        int stored, score, best;
    };
    StartGame();
    // A damaged (negative) best score reads as 0.
    for (const Case& c : {Case{100, 40, 100}, Case{10, 40, 40}, Case{0, 0, 0}, Case{-5, 3, 3}}) {
        // Written directly to the store before the window opens, since opening is what compares
        // and saves. With 100 stored, a score of 40 leaves 100; with 10 stored, it raises the best
        // to 40.
        rt::Prefs::Instance().SetInt("PlayerMaxScore", c.stored);
        balls->SetCurrScore(c.score);
        windows->OpenUI<GameLoseWindow>();
        GameLoseWindowCtrl* lose = windows->GetUI<GameLoseWindow>()->Ctrl();
        EXPECT_EQ(rt::Prefs::Instance().GetInt("PlayerMaxScore"), c.best) << c.stored;
        EXPECT_EQ(lose->maxScore->text(), std::to_string(c.best));
        // Closed in each round so that the next OpenUI works out its labels from the new values.
        windows->CloseUI<GameLoseWindow>();
        engine.Frame();
    }
    EXPECT_NE(GameLoseWindow::BeatPlayerText(0).find("0.00"), std::string::npos);
    EXPECT_NE(GameLoseWindow::BeatPlayerText(750).find("52.00"), std::string::npos);
}

TEST_F(GameFlowTest, EveryLabelOfTheGameWindowsReadsInTheLanguageOfTheLocalTable) {
    // No device language here: the table's EN column is in force, so a label in Chinese is
    // one the table did not give.
    StartGame();
    windows->OpenUI<GameLoseWindow>();
    // The second step's panel starts hidden and the walk below skips inactive nodes, so without
    // this its labels would go unchecked.
    windows->GetUI<GameLoseWindow>()->Ctrl()->step2Plane->SetActive(true);
    windows->OpenUI<MergeBrimoWindow>();
    Seconds(1.6f);  // the celebration shows once the ball has arrived
    for (WindowBase* window : std::vector<WindowBase*>{Main(), windows->GetUI<GameLoseWindow>(),
                                                       windows->GetUI<MergeBrimoWindow>()}) {
        ASSERT_NE(window, nullptr);
        int labels = 0;
        // A std::function, because the lambda calls itself by name. An inactive node ends the walk
        // for its whole subtree.
        std::function<void(rt::SceneObject&)> visit = [&](rt::SceneObject& node) {
            if (!node.activeOwn()) return;
            if (auto* text = node.GetComponent<rt::Text>()) {
                ++labels;
                const std::string& shown = text->text();
                SCOPED_TRACE(window->ClassName() + " " + node.name() + ": " + shown);
                EXPECT_FALSE(shown.empty());
                EXPECT_EQ(shown.find("String not found!"), std::string::npos);
                // Next moves `pos` past the character it returns, so the loop needs no step of its
                // own and compares whole code points, not bytes.
                for (std::size_t pos = 0; pos < shown.size();)
                    EXPECT_LT(rt::utf8::Next(shown, pos), 0x2E80u) << "a Chinese character";
            }
            for (rt::SceneObject* child : node.children()) visit(*child);
        };
        visit(*window->PanelRoot());
        // Guards against a walk that finds no text at all and so passes without having checked
        // anything.
        EXPECT_GT(labels, 0) << window->ClassName();
    }
}

TEST_F(GameFlowTest, InputIsIgnoredWhileAWindowAboveTheBoardIsOpen) {
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    windows->OpenUI<GameLoseWindow>();
    // Script and pointer are both tried under the open window. The ball must still be waiting
    // afterwards, which the successful drop after closing relies on.
    EXPECT_FALSE(ScriptDrop({{"x", 0}})) << "the script waits too";
    Drop(0);
    EXPECT_TRUE(balls->currBall);
    windows->CloseUI<GameLoseWindow>();
    engine.Frame();
    EXPECT_TRUE(ScriptDrop({{"x", 0}}));
    EXPECT_FALSE(balls->currBall);
}

TEST_F(GameFlowTest, WithCreateBrimoTheSecondDropMakesTheTopLevelAndTheWinWindowLetsPlayGoOn) {
    // Set before StartGame, because the very first ball already takes its level from it.
    GameSeams::isCreateBrimo = [] { return true; };
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    EXPECT_EQ(balls->currBall->Level(), 10);
    Drop(0);
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 3));
    EXPECT_EQ(balls->currBall->Level(), 10);
    // Dropped at the same x as the first, so the second level 10 ball lands on it and the two
    // merge into level 11. The score goes from 0 to 11.
    Drop(0);
    ASSERT_TRUE(RunUntil([&] { return windows->GetUI<MergeBrimoWindow>() != nullptr; }, 4));
    EXPECT_EQ(LiveBalls(11), 1);
    EXPECT_EQ(balls->currMaxLevelBall, 11);
    EXPECT_EQ(balls->CurrScore(), 11);
    EXPECT_FALSE(ctrl->isGameOver);

    // Taken in the frame where the window was first seen. It closes without a click about 4.5 s
    // later, and the drop at x = -3 meanwhile stays away from the top-level ball at the centre.
    const float opened = rt::Time::time();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 3));
    Drop(-3);
    EXPECT_FALSE(balls->currBall) << "the board takes input under the win window";
    ASSERT_TRUE(RunUntil([&] { return windows->GetUI<MergeBrimoWindow>() == nullptr; }, 6));
    EXPECT_NEAR(rt::Time::time() - opened, 4.5f, 0.1f);
    EXPECT_EQ(LiveBalls(11), 1) << "the top-level ball stays";
}

TEST_F(GameFlowTest, TheDropVerbWaitsForAReadyBallAndCanForceItsLevel) {
    StartGame();
    EXPECT_FALSE(ScriptDrop({{"x", 1.5}, {"level", 6}})) << "still growing";
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 0.5f));
    BallBase* dropped = nullptr;
    // ScriptDrop would not do here: currBall still holds the ball right after the action but is
    // empty at the end of the frame, so the pointer is taken inside the callback.
    input->Next([&] {
        EXPECT_TRUE(RunDropAction({{"x", 1.5}, {"level", 6}}));
        dropped = balls->currBall.get();
    });
    engine.Frame();
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->Level(), 6);
    EXPECT_FALSE(balls->currBall);
    Seconds(0.3f);
    EXPECT_NEAR(dropped->transform().position().x, 1.5f, 1e-3);
    // A forced level counts towards the highest level as soon as the ball is dropped, without any
    // merge.
    EXPECT_EQ(balls->currMaxLevelBall, 6);
    auto r = Report();
    EXPECT_EQ(r["balls"], LiveBalls());
    EXPECT_EQ(r["max_level"], 6);
    EXPECT_EQ(r["score"], 0);
    EXPECT_EQ(r["merges"], 0);
    EXPECT_EQ(r["game_over"], false);

    // An empty string means the action is accepted, any other text that it is refused. Refused are
    // a missing x, level 12, which is above the top level 11, and the unknown key y.
    EXPECT_EQ(ValidateDropAction({{"x", 1}}), "");
    EXPECT_NE(ValidateDropAction({{"level", 3}}), "");
    EXPECT_NE(ValidateDropAction({{"x", 1}, {"level", 12}}), "");
    EXPECT_NE(ValidateDropAction({{"x", 1}, {"y", 2}}), "");
}

}  // namespace
}  // namespace game_test
