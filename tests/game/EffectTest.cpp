/*
 * Checks the merge burst, its two sounds, the grow-in of a ball and the pooling of particle
 * effects, on a board without walls. Burst pieces are read back as root objects of the scene,
 * found by a name that joins a prefix with the ball's level, while the simulated clock is stepped
 * to the moment of interest. MakeBoard has to run first in a test, since it creates the managers
 * behind `effects` and `balls`.
 */
#include <string>

#include "game/BallEffectBase.h"
#include "game/SoundManager.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

class EffectTest : public GameTest {
  protected:
    // Looks at root objects only and skips those already marked for destruction, which can still
    // be listed. The prefix sets the scope: "BallEffect027" matches one kind of piece at level 7,
    // "BallEffect0" the pieces of all three kinds.
    int Pieces(const std::string& prefix) {
        int n = 0;
        for (rt::SceneObject* o : scene().roots())
            if (o->name().starts_with(prefix) && !o->IsDestroyPending()) ++n;
        return n;
    }
};

TEST_F(EffectTest, ABurstIsThirtyOnePiecesGoneWithinOnePointThreeSeconds) {
    MakeBoard(false);
    for (bool withSprites : {true, false}) {
        SCOPED_TRACE(withSprites ? "with sprites" : "sprite arrays too short");
        auto dot = rt::Sprite::Load("proc:dot?radius=8");
        // The second pass leaves two arrays empty and gives the third six entries, indices 0 to 5,
        // too few for level 7. The burst must still make all its pieces, only without a sprite.
        effects->merge01Sprite.assign(withSprites ? 11 : 0, dot);
        effects->merge02Sprite.assign(withSprites ? 11 : 0, dot);
        effects->merge03Sprite.assign(withSprites ? 11 : 6, dot);
        BallBase* ball = balls->GetLevelBall(7);
        ball->SetSimulate(false);
        effects->CreateMergeEffect({1, 2, 0}, ball);
        EXPECT_EQ(Pieces("BallEffect027"), 10);
        EXPECT_EQ(Pieces("BallEffect017"), 20);
        EXPECT_EQ(Pieces("BallEffect037"), 1);
        for (rt::SceneObject* o : scene().roots())
            if (o->name().starts_with("BallEffect0")) {
                auto* r = o->GetComponent<rt::SpriteRenderer>();
                EXPECT_EQ(r->layerID(), EffectManager::kEffectLayerID);
                EXPECT_EQ(r->sprite() != nullptr, withSprites);
            }
        // In 60 Hz frames: 36 frames are 0.6 s, just short of the ring's 0.65 s; 6 more make 0.7
        // s, past it; the last 36 end at 1.3 s. The burst must be gone by then, also because the
        // second pass counts from zero.
        Seconds(0.6f);
        EXPECT_EQ(Pieces("BallEffect037"), 1) << "the ring lasts 0.65 s";
        Seconds(0.1f);
        EXPECT_EQ(Pieces("BallEffect037"), 0);
        EXPECT_GT(Pieces("BallEffect0"), 0);
        Seconds(0.6f);
        EXPECT_EQ(Pieces("BallEffect0"), 0);
    }
}

TEST_F(EffectTest, ShardsFlyOutAndTheRingFlashes) {
    MakeBoard(false);
    BallBase* ball = balls->GetLevelBall(4);
    ball->SetSimulate(false);
    const rt::Vec3 at{0, 0, 0};
    effects->CreateMergeEffect(at, ball);
    rt::SceneObject* ring = nullptr;
    std::vector<rt::SceneObject*> shards;
    for (rt::SceneObject* o : scene().roots()) {
        if (o->name() == "BallEffect034") ring = o;
        if (o->name() == "BallEffect024") shards.push_back(o);
    }
    ASSERT_NE(ring, nullptr);
    // Checked before any frame has run, so the ring must be made invisible at creation and not by
    // the first step of its animation.
    EXPECT_EQ(ring->transform().localScale().x, 0);
    EXPECT_EQ(ring->GetComponent<rt::SpriteRenderer>()->color().a, 0);
    for (rt::SceneObject* s : shards) {
        EXPECT_GE(s->transform().localScale().x, ball->radius() * 0.5f);
        EXPECT_LE(s->transform().localScale().x, ball->radius() * 0.5f + 0.15f);
    }
    Seconds(0.3f);
    EXPECT_NEAR(ring->GetComponent<rt::SpriteRenderer>()->color().a, 1, 0.05f);
    const float ringScale = ring->transform().localScale().x;
    EXPECT_GE(ringScale, ball->radius() * 0.5f + 0.14f);
    EXPECT_LE(ringScale, ball->radius() * 0.5f + 0.26f);
    Seconds(0.5f);
    for (rt::SceneObject* s : shards) {
        // The burst was made at the origin, so the length of the position is the distance flown.
        // The pointers are read 0.8 s after the burst, which needs shards that live at least that
        // long.
        const float d = s->transform().position().Length();
        EXPECT_GE(d, 0.8f - 1e-3f);
        EXPECT_LE(d, 1.38f + 1e-3f);
    }
}

TEST_F(EffectTest, TheMergeEffectPlaysBothMergeSounds) {
    MakeBoard(false);
    BallBase* ball = balls->GetLevelBall(2);
    effects->ShowMergeEffect({0, 0, 0}, ball);
    SoundManager& sound = SoundManager::Instance();
    EXPECT_EQ(sound.PlayedCount(SoundManager::merge01), 1);
    EXPECT_EQ(sound.PlayedCount(SoundManager::merge02), 1);
    // Both play at once, so each has a source of its own.
    auto sources = sound.SoundManagerObj()->GetComponents<rt::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // Compared by index, so the source for merge01 must come first among the components.
    const std::pair<const char*, float> expected[] = {{"Sounds/merge01", 0.2f},
                                                      {"Sounds/merge02", 1.0f}};
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(sources[i]->clip());
        EXPECT_EQ(sources[i]->clip()->name(), expected[i].first);
        EXPECT_FLOAT_EQ(sources[i]->volume(), expected[i].second) << expected[i].first;
    }
}

TEST_F(EffectTest, GrowInStartsFromNothingAlsoForAPooledBall) {
    MakeBoard(false);
    BallBase* ball = balls->GetLevelBall(3);
    ball->SetSimulate(false);
    ball->DestroyBall();
    BallBase* again = balls->GetLevelBall(3);
    ASSERT_EQ(again, ball);
    EXPECT_EQ(again->transform().localScale().x, 1) << "pooled at full size";
    bool grown = false;
    effects->AddBallSmallToBigEffect(again).OnDone([&] { grown = true; });
    // The scale must drop to 0 in the call itself; otherwise a pooled ball, still at scale 1,
    // could be seen at full size before the animation begins.
    EXPECT_EQ(again->transform().localScale().x, 0);
    Seconds(0.3f);
    EXPECT_FALSE(grown);
    Seconds(0.1f);
    EXPECT_TRUE(grown);
    EXPECT_FLOAT_EQ(again->transform().localScale().x, 1);
}

TEST_F(EffectTest, AShownParticleEffectReturnsToItsPoolAfterItsLifetime) {
    MakeBoard(false);
    BallEffectBase* effect = effects->GetLevelBallEffect(5);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Level(), 5);
    EXPECT_TRUE(effect->object().HasTag("Effect"));
    EXPECT_GT(effect->liftTime, 0);
    ASSERT_TRUE(effect->ballParticle);
    EXPECT_FALSE(effect->ballParticle->object().activeOwn()) << "parts start hidden";
    effect->ShowEffect();
    EXPECT_TRUE(effect->ballParticle->object().activeOwn());
    EXPECT_TRUE(effect->thirdStepObj->activeOwn());
    // The 0.05 s on top are three frames of margin for the return to the pool.
    Seconds(effect->liftTime + 0.05f);
    EXPECT_FALSE(effect->object().activeOwn());
    EXPECT_EQ(effects->GetLevelBallEffect(5), effect) << "back in its level's pool";
}

}  // namespace
}  // namespace game_test
