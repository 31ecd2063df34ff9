#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"
#include "runtime/tween/Tween.h"

namespace rt {
class Image;
class SceneObject;
class Sprite;
}  // namespace rt

namespace vexa {

/// What a reward flight carries.
enum class RedPacketMoveType { Gold = 0 };

/// Flies a handful of coins along random curves from where gold was won to the gold counter,
/// pulsing the counter as they land, then runs the flight's end action. Flights are
/// independent: each keeps its own start, target and end action. One instance for the run,
/// cloned from its template on first use and kept across scenes. Template properties: "Gold"
/// (the coin picture, a sprite name).
class RedPacketRedMoveManager : public rt::Component {
  public:
    static constexpr const char* kTemplatePath = "RedPacketRedMoveManager";
    /// Seconds a coin flies, and between two launches.
    static constexpr float kCoinFlightSeconds = 1.5f;
    static constexpr float kLaunchInterval = 0.1f;

    /// The live manager; cloned from its template when none lives. Null without a scene or
    /// template (logged).
    static RedPacketRedMoveManager* Instance();

    /// The coin picture.
    std::shared_ptr<rt::Sprite> Gold;
    /// Pause between two coin launches.
    float wait = kLaunchInterval;
    /// The counter's running pulse, if any.
    rt::Tween scale;

    /// Flies coins from `startPos` (world) to the last live gold counter and runs
    /// `endAction` when they have landed. With no counter alive, or no manager, `endAction`
    /// runs at once and nothing flies.
    static void AddGold(rt::Vec3 startPos, std::function<void()> endAction);
    /// The same towards `endPos`, the object the coins land on.
    void Move(rt::Vec3 startPos, rt::SceneObject* endPos, std::function<void()> endAction,
              RedPacketMoveType redPacketMoveType);
    /// A new coin named "Gold" under `parent` (a root when null), at the picture's own size.
    rt::Image* GetFillGrid(RedPacketMoveType redPacketMoveType, rt::SceneObject* parent = nullptr);

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static inline rt::Ref<RedPacketRedMoveManager> instance;

    rt::Routine Flight(rt::Vec3 startPos, rt::Ref<rt::SceneObject> target,
                       std::function<void()> endAction, RedPacketMoveType type);
    void LaunchCoin(rt::Vec3 startPos, const rt::Ref<rt::SceneObject>& target,
                    RedPacketMoveType type);
};

}  // namespace vexa
