#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/Renderer.h"

namespace rt {

class Sprite;

/// A [min, max] range picked uniformly per particle; min == max is a constant.
struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

/// A minimal particle system in world space: particles start at the object's position
/// (spread over a disc of `shapeRadius`), fly in a direction within the emission arc at a
/// start speed, fall with gravity × gravityFactor, shrink and fade towards the end of their
/// life, and are drawn with one sprite in the world pass. Emission: `burstCount` particles
/// when a cycle starts, plus `rateOverTime` per second during the cycle of `duration`
/// seconds; looping restarts the cycle. Steps in Update with scaled time.
class ParticleSystem : public Component, public Drawable {
  public:
    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1;
        float size = 1;  // world units (sprite's largest side)
        float rotation = 0, angularVelocity = 0;
        Color color;
    };

    // Settings (public fields, as the editor inspector would show them).
    float duration = 1.0f;
    bool looping = false;
    bool playOnCreate = true;  ///< Play() in OnEnable
    int burstCount = 10;       ///< emitted at once when a cycle starts
    float rateOverTime = 0;    ///< particles per second during a cycle
    int maxParticles = 200;
    FloatRange lifetime{0.6f, 0.9f};
    FloatRange launchSpeed{2.0f, 4.0f};
    FloatRange size{0.2f, 0.3f};
    FloatRange rotation{0, 0};         ///< degrees
    FloatRange angularVelocity{0, 0};  ///< degrees per second
    Color color = Color::White();
    float gravityFactor = 0;    ///< × 9.81 units/s² downwards
    float arcDegrees = 360;     ///< emission directions, centred on arcCenter
    float arcCenter = 90;       ///< degrees from +x
    float shapeRadius = 0;
    float endSizeScale = 1;        ///< size multiplier reached at the end of life
    bool fadeOut = true;           ///< alpha falls to 0 over the last part of life
    bool alignToVelocity = false;  ///< sprite's +x follows the flight (shards)
    BlendMode blend = BlendMode::Alpha;
    std::shared_ptr<Sprite> sprite;  ///< a soft white dot when null
    int layerID = 0;
    int order = 0;

    /// Starts a cycle (nothing when already emitting); its burst leaves on the next step.
    void Play();
    /// Stops emitting; live particles finish unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emits `count` particles now, whether playing or not.
    void Emit(int count);
    /// Playing = emitting or particles still alive.
    bool isPlaying() const { return playing_ || !particles_.empty(); }
    bool isEmitting() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Advances the simulation; Update calls it with Time::step().
    void Simulate(float dt);
    void SetSeed(std::uint32_t seed) { rng_.seed(seed); }

    /// Template properties: the field names above ("duration", "looping", "playOnCreate",
    /// "burstCount", "rateOverTime", "maxParticles", "lifetime", "launchSpeed",
    /// "size", "rotation", "angularVelocity" — a number or [min, max] —,
    /// "color", "gravityFactor", "arcDegrees", "arcCenter", "shapeRadius",
    /// "endSizeScale", "fadeOut", "alignToVelocity", "additive", "sprite" (a name for
    /// Sprite::Load), "layer", "order", "seed").
    void Deserialize(const TemplateProps& props) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    int DrawLayerID() const override { return layerID; }
    int DrawOrder() const override { return order; }
    const DrawGroup* drawGroup() const override;
    bool IsDrawn() const override;
    void Draw(const DrawContext& context) override;

  private:
    float Pick(const FloatRange& r);
    void EmitOne();

    std::vector<Particle> particles_;
    std::mt19937 rng_{0x5EED};
    bool playing_ = false;
    bool burstPending_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
};

}  // namespace rt
