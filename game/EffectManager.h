#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/GlobalSetting.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"
#include "runtime/tween/AnimationCurve.h"
#include "runtime/tween/Tween.h"

namespace rt {
class Sprite;
class Template;
}  // namespace rt
class BallBase;
class BallEffectBase;

/// The board's visual feedback: the grow-in of every new ball and the burst where balls
/// merge (and where each ball vanishes when the board is cleared). Also pools the per-level
/// particle effects.
///
/// Template properties: "ballScaleCurve" (flat keys: time, value, inTangent, outTangent, ...),
/// "merge01Sprite", "merge02Sprite", "merge03Sprite" (sprite names, one per level).
class EffectManager : public rt::Component {
  public:
    /// The sorting layer the burst pieces are drawn on.
    static constexpr int kEffectLayerID = 20;

    static EffectManager* Instance() { return instance.get(); }

    /// Scale 0 to 1 in 0.35 s along ballScaleCurve; callers attach their completion step.
    rt::Tween AddBallSmallToBigEffect(BallBase* ball);
    /// The burst and the two merge sounds.
    void ShowMergeEffect(rt::Vec3 pos, BallBase* ball);
    /// The burst alone: 10 shards, 20 drops and a flash ring, each destroyed when done.
    void CreateMergeEffect(rt::Vec3 pos, BallBase* ball);
    std::shared_ptr<rt::Sprite> GetBallEffect01ByLevel(int level) const;
    std::shared_ptr<rt::Sprite> GetBallEffect02ByLevel(int level) const;
    std::shared_ptr<rt::Sprite> GetBallEffect03ByLevel(int level) const;
    static float GetBallEffectScaleByRadius(float radius) { return radius * 0.5f; }

    void LoadAllBallEffect();
    std::shared_ptr<const rt::Template> LoadBallEffect(int level);
    /// From the pool or a fresh clone, with its parts hidden; null without a template.
    BallEffectBase* GetLevelBallEffect(int level);
    void RecycleBallEffectBase(BallEffectBase* effect);

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;

    rt::AnimationCurve ballScaleCurve;
    std::vector<std::shared_ptr<rt::Sprite>> merge01Sprite, merge02Sprite, merge03Sprite;
    std::array<std::shared_ptr<const rt::Template>, GlobalSetting::MaxBallLevel>
        allBallEffectResources;
    std::optional<std::map<int, std::vector<rt::Ref<BallEffectBase>>>> allIdleBallEffects;

  private:
    void CreatePiece(const char* name, int level, const std::shared_ptr<rt::Sprite>& sprite,
                     rt::Vec3 pos, float scale);
    void CreateRing(int level, rt::Vec3 pos, float scale);

    inline static rt::Ref<EffectManager> instance;
};
