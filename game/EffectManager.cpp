/*
 * Animates what the board shows around its balls. A new ball gets a scale tween whose completion
 * belongs to the caller, while a burst is built from plain sprite objects that each run their own
 * tween sequence and are destroyed at its end. Separate from both, OnCreate loads one
 * particle-effect template per level; GetLevelBallEffect takes an effect from the pool or clones
 * the template, and RecycleBallEffectBase puts it back.
 */
#include "game/EffectManager.h"

#include <cmath>
#include <string>

#include "game/BallBase.h"
#include "game/BallEffectBase.h"
#include "game/SoundManager.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/render/RenderTweens.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/PrepareTemplate.h"

namespace {

constexpr float kGrowTime = 0.35f;
constexpr int kShardCount = 10;
constexpr int kDropCount = 20;

// Level 1 is index 0. A level beyond the list gives null, so a list may be shorter than the number
// of levels.
std::shared_ptr<rt::Sprite> ByLevel(const std::vector<std::shared_ptr<rt::Sprite>>& sprites,
                                    int level) {
    if (level < 1 || static_cast<std::size_t>(level) > sprites.size()) return nullptr;
    return sprites[level - 1];
}

// An empty name keeps its place as a null entry: in a, empty, c the last is still the picture of
// level 3.
std::vector<std::shared_ptr<rt::Sprite>> LoadSprites(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<rt::Sprite>> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.push_back(n.empty() ? nullptr : rt::Sprite::Load(n));
    return out;
}

}  // namespace

void EffectManager::Deserialize(const rt::TemplateProps& props) {
    // A missing property leaves the member as it was.
    if (props.Has("ballScaleCurve"))
        ballScaleCurve = rt::AnimationCurve::FromFlat(props.Floats("ballScaleCurve"));
    if (props.Has("merge01Sprite")) merge01Sprite = LoadSprites(props.Strings("merge01Sprite"));
    if (props.Has("merge02Sprite")) merge02Sprite = LoadSprites(props.Strings("merge02Sprite"));
    if (props.Has("merge03Sprite")) merge03Sprite = LoadSprites(props.Strings("merge03Sprite"));
}

void EffectManager::OnCreate() {
    instance = this;
    LoadAllBallEffect();
}

rt::Tween EffectManager::AddBallSmallToBigEffect(BallBase* ball) {
    rt::Transform& t = ball->transform();
    // Set at once, so the ball does not show at its old size before the tween's first step.
    t.SetLocalScale({0, 0, 0});
    return rt::ScaleTo(t, 1.0f, kGrowTime).Ease(ballScaleCurve);
}

void EffectManager::ShowMergeEffect(rt::Vec3 pos, BallBase* ball) {
    CreateMergeEffect(pos, ball);
    SoundManager::Instance().PlaySound(SoundManager::merge01, 0.2f);
    SoundManager::Instance().PlaySound(SoundManager::merge02, 1.0f);
}

std::shared_ptr<rt::Sprite> EffectManager::GetBallEffect01ByLevel(int level) const {
    return ByLevel(merge01Sprite, level);
}
std::shared_ptr<rt::Sprite> EffectManager::GetBallEffect02ByLevel(int level) const {
    return ByLevel(merge02Sprite, level);
}
std::shared_ptr<rt::Sprite> EffectManager::GetBallEffect03ByLevel(int level) const {
    return ByLevel(merge03Sprite, level);
}

// Level and radius come from the ball, so it must not be null; the position is passed apart
// because a merge bursts at the new ball's place. A radius of 0.8 gives the base scale 0.4.
void EffectManager::CreateMergeEffect(rt::Vec3 pos, BallBase* ball) {
    const int level = ball->Level();
    const float s = GetBallEffectScaleByRadius(ball->radius());
    for (int i = 0; i < kShardCount; ++i)
        CreatePiece("BallEffect02", level, GetBallEffect02ByLevel(level), pos, s);
    for (int i = 0; i < kDropCount; ++i)
        CreatePiece("BallEffect01", level, GetBallEffect01ByLevel(level), pos, s);
    CreateRing(level, pos, s);
}

void EffectManager::CreatePiece(const char* name, int level,
                                const std::shared_ptr<rt::Sprite>& sprite, rt::Vec3 pos,
                                float scale) {
    rt::Scene& scene = object().scene();
    rt::SceneObject* obj = scene.CreateObject(name + std::to_string(level));
    auto* renderer = obj->AddComponent<rt::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->SetLayerID(kEffectLayerID);

    const float theta = static_cast<float>(rt::Random::Range(0, 360)) * rt::kDegToRad;
    const float rho = 40.0f + static_cast<float>(rt::Random::Range(0, 30));
    // The distance of 40 to 69 is divided by 50, so pieces land 0.8 to 1.38 units from the centre.
    const rt::Vec3 offset = rt::Vec3{rho * std::sin(theta), rho * std::cos(theta), 0} * (1 / 50.0f);
    const float size = scale + rt::Random::Range(0.0f, 0.15f);
    obj->transform().SetLocalScale({size, size, size});
    obj->transform().SetPosition(pos);

    // One random time staggers the pieces: with t = 0.2 a piece arrives after 0.5 s but shrinks,
    // turns and fades until 1.0 s, so it spends the last half second at rest.
    const float t = rt::Random::Range(0.0f, 0.5f);
    const float spin = rt::Random::Range(0.0f, 360.0f);
    rt::Transform& tr = obj->transform();
    // Held as a reference that the callback can test, since the object may be gone before the
    // sequence ends.
    rt::Ref<rt::SceneObject> piece(obj);
    rt::Tweens::Sequence()
        .Append(rt::MoveTo(tr, pos + offset, t + 0.3f))
        .Join(rt::ScaleTo(tr, 0.3f, t + 0.8f))
        .Join(rt::RotateTo(tr, spin, t + 0.8f))
        .Join(rt::FadeTo(*renderer, 0.1f, t + 0.8f))
        .OnDone([piece] {
            if (piece) rt::Destroy(piece.get());
        });
}

void EffectManager::CreateRing(int level, rt::Vec3 pos, float scale) {
    rt::Scene& scene = object().scene();
    rt::SceneObject* obj = scene.CreateObject("BallEffect03" + std::to_string(level));
    auto* renderer = obj->AddComponent<rt::SpriteRenderer>();
    renderer->SetSprite(GetBallEffect03ByLevel(level));
    renderer->SetLayerID(kEffectLayerID);
    // Transparent and at scale 0, so nothing shows until the sequence starts.
    renderer->SetColor({1, 1, 1, 0});
    rt::Transform& tr = obj->transform();
    tr.SetPosition(pos);
    tr.SetLocalScale({0, 0, 0});
    tr.SetLocalRotation(static_cast<float>(rt::Random::Range(0, 360)));

    const float size = scale + rt::Random::Range(0.15f, 0.25f);
    rt::Ref<rt::SceneObject> ring(obj);
    // Swells and brightens together, then fades and shrinks together, about 0.65 s in all.
    rt::Tweens::Sequence()
        .Append(rt::ScaleTo(tr, size, 0.275f))
        .Join(rt::FadeTo(*renderer, 1.0f, 0.3f))
        .Append(rt::FadeTo(*renderer, 0.0f, 0.35f))
        .Join(rt::ScaleTo(tr, 0.33f, 0.3f))
        .OnDone([ring] {
            if (ring) rt::Destroy(ring.get());
        });
}

void EffectManager::LoadAllBallEffect() {
    for (int level = 1; level <= GlobalSetting::MaxBallLevel; ++level)
        allBallEffectResources[level - 1] = LoadBallEffect(level);
}

std::shared_ptr<const rt::Template> EffectManager::LoadBallEffect(int level) {
    auto tpl = rt::Assets::LoadTemplate("Effect/Ball/" + std::to_string(level));
    // Paints the effect's sprites now, not in the frame of the level's first merge.
    if (tpl) rt::PrepareTemplate(*tpl);
    return tpl;
}

BallEffectBase* EffectManager::GetLevelBallEffect(int level) {
    BallEffectBase* effect = nullptr;
    if (allIdleBallEffects)
        if (auto it = allIdleBallEffects->find(level); it != allIdleBallEffects->end())
            while (!effect && !it->second.empty()) {
                // A pooled reference whose effect is gone yields null, and the loop goes on to the
                // next one.
                effect = it->second.back().get();
                it->second.pop_back();
            }
    if (!effect) {
        if (level < 1 || level > GlobalSetting::MaxBallLevel || !allBallEffectResources[level - 1])
            return nullptr;
        rt::SceneObject* obj = object().scene().Clone(*allBallEffectResources[level - 1]);
        obj->SetTag("Effect");
        effect = obj->GetComponent<BallEffectBase>();
        if (!effect) {
            object().scene().Destroy(obj);
            return nullptr;
        }
    }
    effect->object().SetActive(true);
    // Pooled and fresh effects both pass here, so neither starts with parts left visible; playing
    // it is up to the caller through ShowEffect.
    effect->HideEffect();
    return effect;
}

// Hand an effect back once per use: each call adds a reference to the pool. The effect's own level
// picks the stack in which GetLevelBallEffect will find it again.
void EffectManager::RecycleBallEffectBase(BallEffectBase* effect) {
    if (!effect) return;
    effect->object().SetActive(false);
    if (!allIdleBallEffects) allIdleBallEffects.emplace();
    (*allIdleBallEffects)[effect->Level()].emplace_back(effect);
}
