/*
 * Runs the board's cycle: a ball is made at the drop position, grows in, becomes currBall, follows
 * the pointer and is shot on release, and the next one comes with a collision or after a timeout.
 * Two merging balls are frozen, pulled together by a tween and replaced in its callback by one of
 * the next level, which also moves score, win and rewards on. GetLevelBall does not list its ball
 * in allLiveBall, so the callers do; RecycleBallBase takes it out again and pools it.
 */
#include "game/BallManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/BallBase.h"
#include "game/EffectManager.h"
#include "game/GameCtrl.h"
#include "game/GameSeams.h"
#include "game/MainWindow.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"
#include "runtime/physics/PhysicsBody.h"
#include "runtime/physics/PhysicsMaterial.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/PrepareTemplate.h"
#include "ui_framework/GameUIManager.h"

namespace {

// A panel of the red-packet layer is open: the board takes no touches then.
bool RedEnvelopeShowing() {
    const vexa::RedEnvelopeManager* manager = vexa::RedEnvelopeManager::Instance();
    return manager && manager->isShowingRedEnvelope();
}

constexpr float kNoBallSeconds = 2.0f;
constexpr float kMergeMoveTime = 0.1f;
constexpr float kMergeMoveShare = 0.75f;
constexpr float kSameHeightBand = 0.1f;
constexpr float kMergedMassShare = 0.01f;
constexpr float kClearInterval = 0.25f;

bool WindowAboveBoard() {
    auto* windows = vexa::uiframework::GameUIManager::GetInstance();
    return windows && windows->GetLayerThanTNum<MainWindow>() > 0;
}

// Next level by the highest level of the game so far; above the table, 1 to 5 at random.
constexpr std::array<int, 7> kNextLevelByMax = {1, 1, 1, 2, 3, 3, 4};
constexpr int kRandomLevelBelow = 6;

}  // namespace

void BallManager::OnCreate() {
    instance = this;
    allLiveBall.clear();
    GlobalSetting::BallCollisionEvent.AddEventHandler({this, &BallManager::ReceiveBallCollision});
    LoadAllBall();
}

void BallManager::OnDestroy() {
    GlobalSetting::BallCollisionEvent.RemoveEventHandler(
        {this, &BallManager::ReceiveBallCollision});
}

void BallManager::SetCurrScore(int score) {
    currScore = score;
    GlobalSetting::ScoreChange.BroadCastEvent();
}

void BallManager::LoadAllBall() {
    for (int level = 1; level <= GlobalSetting::MaxBallLevel; ++level)
        allBallResources[level - 1] = LoadBall(level);
}

std::shared_ptr<const rt::Template> BallManager::LoadBall(int level) {
    auto tpl = rt::Assets::LoadTemplate("Ball/" + std::to_string(level));
    // Paints the level's sprites now, not in the frame its first ball appears in.
    if (tpl) rt::PrepareTemplate(*tpl);
    return tpl;
}

void BallManager::Init() {
    for (auto it = allLiveBall.rbegin(); it != allLiveBall.rend(); ++it)
        if (BallBase* ball = it->get()) RecycleBallBase(ball);
    allLiveBall = {};
    // Has to precede CreateBall: GetNextBall normally indexes its table with this value, and 0
    // makes the first ball level 1.
    currMaxLevelBall = 0;
    SetCurrScore(0);
    CreateBall();
}

void BallManager::RaiseMaxLevel(int level) {
    if (level > currMaxLevelBall) currMaxLevelBall = level;
}

void BallManager::CreateBall() {
    nullBallCount = 0;
    rt::Log::Info("createBall");
    BallBase* ball = GetLevelBall(GetNextBall());
    if (!ball) return;
    ball->SetSimulate(false);
    ball->transform().SetPosition(GlobalSetting::BallShootPos);
    allLiveBall.emplace_back(ball);
    rt::Ref<BallManager> self(this);
    rt::Ref<BallBase> ready(ball);
    // currBall is set only when the grow-in ends, so a ball still growing can be neither moved nor
    // shot. The callback runs later and therefore checks that the manager still exists.
    if (EffectManager* effects = EffectManager::Instance())
        effects->AddBallSmallToBigEffect(ball).OnDone([self, ready] {
            if (self) self->currBall = ready;
        });
    else
        currBall = ready;
    RaiseMaxLevel(ball->Level());
}

// The forced level wins over the switch, and the switch over the table. A highest level of 3 gives
// index 3 and so level 2, 6 gives 4, and from 7 on the level is drawn at random.
int BallManager::GetNextBall() {
    if (forcedNextLevel) return *forcedNextLevel;
    if (GameSeams::IsCreateBrimo()) return 10;
    if (currMaxLevelBall >= 0 && currMaxLevelBall < static_cast<int>(kNextLevelByMax.size()))
        return kNextLevelByMax[currMaxLevelBall];
    return rt::Random::Range(1, kRandomLevelBelow);
}

BallBase* BallManager::GetLevelBall(int level) {
    if (allIdleBalls) {
        auto it = allIdleBalls->find(level);
        if (it != allIdleBalls->end()) {
            auto& stack = it->second;
            // Takes the last ball put in; references whose ball is gone are dropped on the way
            // until a live one turns up or the stack is empty.
            while (!stack.empty()) {
                rt::Ref<BallBase> ref = stack.back();
                stack.pop_back();
                if (BallBase* ball = ref.get()) {
                    ball->object().SetActive(true);
                    ball->ResetBall();
                    return ball;
                }
            }
        }
    }
    // Tested before the index is used: level 0 or one above the maximum would read outside the
    // array.
    if (level < 1 || level > GlobalSetting::MaxBallLevel || !allBallResources[level - 1])
        return nullptr;
    rt::SceneObject* obj = object().scene().Clone(*allBallResources[level - 1]);
    obj->SetTag(GlobalSetting::BallTag);
    obj->SetActive(true);
    BallBase* ball = obj->GetComponent<BallBase>();
    if (!ball) {
        object().scene().Destroy(obj);
        return nullptr;
    }
    ball->ResetBall();
    return ball;
}

void BallManager::RecycleBallBase(BallBase* ball) {
    if (!ball) return;
    // Comes before the activity test, so the ball leaves the live list even when it is already
    // pooled.
    std::erase_if(allLiveBall, [ball](const rt::Ref<BallBase>& r) { return r.get() == ball; });
    // An inactive ball is already in the pool; pushing it again would hand it out twice.
    if (!ball->object().activeOwn()) return;
    ball->object().SetActive(false);
    if (!allIdleBalls) allIdleBalls.emplace();
    (*allIdleBalls)[ball->Level()].emplace_back(ball);
}

bool BallManager::IsTouchedUI() const {
    const rt::PointerRouter* events = rt::PointerRouter::current();
    return events && events->IsPointerOverControl(rt::Input::mousePosition());
}

// Repeats the conditions of OnFrame for a given point instead of the current pointer; a condition
// added to one belongs in the other too.
bool BallManager::TakesDropAt(rt::Vec2 screen) const {
    if (GameCtrl::IsGameOver() || RedEnvelopeShowing() || WindowAboveBoard() || !currBall)
        return false;
    const rt::PointerRouter* events = rt::PointerRouter::current();
    return !(events && events->IsPointerOverControl(screen));
}

// The opening tests come before the timer, so the wait for a new ball stands still while a window
// or red packet covers the board.
void BallManager::OnFrame() {
    if (GameCtrl::IsGameOver() || RedEnvelopeShowing() || WindowAboveBoard() ||
        IsTouchedUI())
        return;
    if (rt::Input::GetKeyDown(rt::KeyCode::S)) CreateBall();
    if (!currBall) {
        nullBallCount += rt::Time::step();
        if (nullBallCount > kNoBallSeconds) CreateBall();
        return;
    }
    const rt::Camera* camera = rt::Camera::main();
    if (!camera) return;
    const rt::Vec2 pointer = rt::Input::mousePosition();
    if (rt::Input::GetMouseButtonUp(0)) {
        currBall->Shoot(camera->ScreenToWorld({pointer, 0}));
        currBall = nullptr;
        ++pointerDrops;
    } else if (rt::Input::GetMouseButton(0)) {
        currBall->Move(camera->ScreenToWorld({pointer, 0}));
    }
}

void BallManager::ReceiveBallCollision(BallBase* /*ball*/) {
    if (!currBall && !GameCtrl::IsGameOver()) CreateBall();
}

// Both balls must have the same level, since only originBall's is read; a pair at the top level is
// left alone.
void BallManager::CreateMergeBall(BallBase* originBall, BallBase* destBall) {
    const int level = originBall->Level();
    if (level >= GlobalSetting::MaxBallLevel) return;

    const rt::Vec3 originPos = originBall->transform().position();
    const rt::Vec3 destPos = destBall->transform().position();
    float originValue = originPos.y, destValue = destPos.y;
    // The higher ball moves to the lower one. Closer than 0.1 in height, speed decides instead: at
    // y 2.05 and 2.00 with speeds 1 and 3 the second one moves. On a tie destBall moves.
    if (std::fabs(originPos.y - destPos.y) < kSameHeightBand) {
        originValue = originBall->body() ? originBall->body()->velocity().Length() : 0.0f;
        destValue = destBall->body() ? destBall->body()->velocity().Length() : 0.0f;
    }
    BallBase* mover = originValue > destValue ? originBall : destBall;
    BallBase* anchor = mover == originBall ? destBall : originBall;
    const rt::Vec2 mergePoint = anchor->transform().position().xy();

    for (BallBase* ball : {originBall, destBall}) {
        ball->mergePending = true;
        ball->SetSimulate(false);
        ball->SetGravity(0);
    }
    const rt::Vec3 moverPos = mover->transform().position();
    // Covers three quarters of the gap: from x = 4 towards an anchor at x = 0 the mover stops at 4
    // - 4 * 0.75 = 1.
    const rt::Vec3 target =
        moverPos - (moverPos - anchor->transform().position()) * kMergeMoveShare;

    rt::Ref<BallManager> self(this);
    rt::Ref<BallBase> origin(originBall), dest(destBall), moving(mover);
    rt::MoveTo(mover->transform(), target, kMergeMoveTime)
        .OnDone([self, origin, dest, moving, mergePoint, level] {
            // A lost game or a ball gone during the slide cancels the merge, with no new ball and
            // no points.
            if (!self || GameCtrl::IsGameOver() || !origin || !dest || !moving) return;
            const rt::Vec3 p{mergePoint, moving->transform().position().z};
            origin->DestroyBall();
            dest->DestroyBall();
            BallBase* merged = self->GetLevelBall(level + 1);
            if (!merged) return;
            self->allLiveBall.emplace_back(merged);
            merged->transform().SetPosition(p);
            // The ball keeps a hundredth of the normal mass while it grows; the grow-in's callback
            // below gives it full mass and simulation.
            merged->SetMass(GlobalSetting::BallMass * kMergedMassShare);
            merged->PhysicMaterial()->bounciness = 0;
            merged->SetStat(ShootState::End);
            self->SetCurrScore(self->currScore + merged->Level());
            rt::Ref<BallBase> grown(merged);
            if (EffectManager* effects = EffectManager::Instance()) {
                effects->AddBallSmallToBigEffect(merged).OnDone([grown] {
                    if (!grown) return;
                    grown->SetMass(GlobalSetting::BallMass);
                    grown->SetSimulate(true);
                    grown->CalcRightBody();
                });
                effects->ShowMergeEffect(p, origin.get());
            }
            self->RaiseMaxLevel(merged->Level());
            if (merged->Level() == GlobalSetting::MaxBallLevel)
                if (GameCtrl* ctrl = GameCtrl::Instance()) ctrl->GameWin();
            // Raised before the comparison, so with a threshold of 3 the third merge already
            // checks for a red packet, as does each one after it.
            ++GameCtrl::MergeCount;
            if (auto* rewards = vexa::RedEnvelopeManager::Instance()) rewards->CheckGold(p);
            if (GameCtrl::MergeCount >= GameSeams::StartMergeCountShowRed())
                if (auto* redPackets = vexa::RedEnvelopeManager::Instance())
                    redPackets->CheckRedPacket();
        });
}

void BallManager::DestroyRemainBall(std::function<void()> endAction) {
    // ClearBalls walks the list from its back, so this ascending order makes the highest ball
    // vanish first.
    std::stable_sort(allLiveBall.begin(), allLiveBall.end(),
                     [](const rt::Ref<BallBase>& a, const rt::Ref<BallBase>& b) {
                         const float ay = a ? a->transform().position().y : 0.0f;
                         const float by = b ? b->transform().position().y : 0.0f;
                         return ay < by;
                     });
    std::vector<rt::Ref<BallBase>> balls = allLiveBall;
    allLiveBall = {};
    DestroyListBall(std::move(balls), std::move(endAction));
}

void BallManager::DestroyListBall(std::vector<rt::Ref<BallBase>> ballBases,
                                  std::function<void()> endAction) {
    rt::Ref<BallManager> self(this);
    auto finalAction = [self, endAction = std::move(endAction)] {
        if (endAction) endAction();
        if (self) self->currBall = nullptr;
    };
    StartRoutine(ClearBalls(std::move(ballBases), std::move(finalAction)));
}

// Takes its arguments by value because it goes on after the caller has returned; a reference could
// dangle after the first wait. Each ball costs 0.25 s, the last included, so 8 balls hold
// finalAction back for 2 s, while an empty list runs it without delay.
rt::Routine BallManager::ClearBalls(std::vector<rt::Ref<BallBase>> balls,
                                    std::function<void()> finalAction) {
    for (auto it = balls.rbegin(); it != balls.rend(); ++it) {
        BallBase* ball = it->get();
        if (!ball) continue;
        // The burst reads the ball's position, level and radius, so it goes before DestroyBall.
        if (EffectManager* effects = EffectManager::Instance())
            effects->ShowMergeEffect(ball->transform().position(), ball);
        ball->DestroyBall();
        co_await rt::Delay{kClearInterval};
    }
    finalAction();
}

bool BallManager::ReplaceCurrBall(int level) {
    BallBase* waiting = currBall.get();
    if (!waiting) return false;
    if (waiting->Level() == level) return true;
    // Fetched before the waiting ball is given up, so a level that cannot be made leaves the old
    // ball in place.
    BallBase* ball = GetLevelBall(level);
    if (!ball) return false;
    waiting->DestroyBall();
    ball->SetSimulate(false);
    ball->transform().SetPosition(GlobalSetting::BallShootPos);
    // No grow-in runs here to bring the scale up to 1.
    ball->transform().SetLocalScale({1, 1, 1});
    allLiveBall.emplace_back(ball);
    currBall = ball;
    RaiseMaxLevel(level);
    return true;
}
