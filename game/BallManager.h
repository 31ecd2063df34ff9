#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/GlobalSetting.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"

namespace rt {
class Template;
}
class BallBase;

/// Owns every ball: the eleven templates, a pool of idle balls per level, the next ball and
/// its drop, merges, the score, and clearing the board after a loss.
class BallManager : public rt::Component {
  public:
    static BallManager* Instance() { return instance.get(); }

    int CurrScore() const { return currScore; }
    /// Every write broadcasts ScoreChange.
    void SetCurrScore(int score);

    /// Starts a game: empties the board, resets score and maximum level, makes a ball.
    void Init();
    void CreateBall();
    void ReceiveBallCollision(BallBase* ball);
    void CreateMergeBall(BallBase* originBall, BallBase* destBall);
    int GetNextBall();
    /// From the pool or a fresh clone; null when the level's template is missing.
    BallBase* GetLevelBall(int level);
    void RecycleBallBase(BallBase* ball);
    void LoadAllBall();
    std::shared_ptr<const rt::Template> LoadBall(int level);
    bool IsTouchedUI() const;
    /// Whether a press and release at `screen` this frame would drop the waiting ball: a ball
    /// waits, the game is on, no red packet or window covers the board and no control lies
    /// under the point.
    bool TakesDropAt(rt::Vec2 screen) const;
    /// Balls the pointer dropped since this manager was made.
    std::int64_t PointerDrops() const { return pointerDrops; }
    void DestroyRemainBall(std::function<void()> endAction = nullptr);
    void DestroyListBall(std::vector<rt::Ref<BallBase>> ballBases,
                         std::function<void()> endAction = nullptr);

    /// Test switch like isCreateBrimo: every next ball is of this level while set.
    std::optional<int> forcedNextLevel;
    /// Puts a ready ball of `level` at the drop position in place of the waiting one (play
    /// scripts and benchmarks); false when no ball is waiting or the level cannot be made.
    bool ReplaceCurrBall(int level);

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    rt::Ref<BallBase> currBall;
    std::vector<rt::Ref<BallBase>> allLiveBall;
    int currMaxLevelBall = 0;
    float nullBallCount = 0;
    std::array<std::shared_ptr<const rt::Template>, GlobalSetting::MaxBallLevel> allBallResources;
    std::optional<std::map<int, std::vector<rt::Ref<BallBase>>>> allIdleBalls;

  private:
    rt::Routine ClearBalls(std::vector<rt::Ref<BallBase>> balls, std::function<void()> finalAction);
    void RaiseMaxLevel(int level);

    inline static rt::Ref<BallManager> instance;
    int currScore = 0;
    std::int64_t pointerDrops = 0;
};
