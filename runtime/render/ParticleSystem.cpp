/*
 * Emits, moves, ages and draws short-lived sprites in world space. OnEnable registers with the
 * draw list and may call Play, which only arms a cycle; OnFrame then drives Simulate, where bursts
 * and timed emission go through Emit to EmitOne. A particle takes its speed, size, spin, colour
 * and lifetime at birth, so changing those settings affects new particles only, while gravity, end
 * size, fading and blending are read live. OnDisable unregisters and discards the particles.
 */
#include "runtime/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/app/Engine.h"
#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Time.h"

namespace rt {
namespace {

constexpr float kGravity = 9.81f;

// Two or more numbers give min and max, with extras ignored; one gives a constant. A key that is
// present but yields no list is read as a plain number, and an absent key keeps def.
FloatRange ReadRange(const TemplateProps& props, std::string_view key, FloatRange def) {
    const std::vector<float> v = props.Floats(key);
    if (v.size() >= 2) return {v[0], v[1]};
    if (v.size() == 1) return {v[0]};
    return props.Has(key) ? FloatRange{props.Float(key, def.min)} : def;
}

const std::shared_ptr<Sprite>& DefaultSprite() {
    // Loaded on first use and shared by the systems without a sprite; the result is kept, so a
    // null would not be retried.
    static const std::shared_ptr<Sprite> dot = Sprite::Load("proc:dot?radius=16");
    return dot;
}

}  // namespace

const DrawGroup* ParticleSystem::drawGroup() const {
    return DrawGroup::Of(object());
}

float ParticleSystem::Pick(const FloatRange& r) {
    // An empty or reversed range yields min, since the distribution requires min <= max. No random
    // number is consumed then, so turning a constant into a range shifts the later values of a
    // seeded run.
    if (r.max <= r.min) return r.min;
    return std::uniform_real_distribution<float>(r.min, r.max)(rng_);
}

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    // The burst leaves on the next step, so an object placed right after being made (or
    // enabled) emits from where it was put.
    burstPending_ = true;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    // Also cancels a burst that Play armed but no step has released yet.
    burstPending_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Requests beyond maxParticles are dropped, not queued for later.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    const Transform& t = transform();
    // Only the x scale counts, made positive so that a mirrored object does not flip radius, speed
    // or size. Gravity is not scaled.
    const float scale = std::abs(t.worldScale().x);
    Particle p;
    p.position = t.position().xy();
    if (shapeRadius > 0) {
        const float a = std::uniform_real_distribution<float>(0, 360)(rng_) * kDegToRad;
        // sqrt spreads the points evenly over the disc instead of crowding the centre.
        const float r =
            shapeRadius * scale * std::sqrt(std::uniform_real_distribution<float>(0, 1)(rng_));
        p.position = p.position + Vec2{std::cos(a) * r, std::sin(a) * r};
    }
    // The arc is centred on arcCenter: centre 90 with 60 degrees gives directions from 60 to 120.
    // The object's rotation plays no part.
    const float dir =
        (arcCenter + (std::uniform_real_distribution<float>(0, 1)(rng_) - 0.5f) * arcDegrees) *
        kDegToRad;
    const float speed = Pick(launchSpeed) * scale;
    p.velocity = {std::cos(dir) * speed, std::sin(dir) * speed};
    // The floor keeps age / lifetime in Draw from dividing by zero.
    p.lifetime = std::max(Pick(lifetime), 1e-3f);
    p.size = Pick(size) * scale;
    p.rotation = Pick(rotation);
    p.angularVelocity = Pick(angularVelocity);
    p.color = color;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Runs before the loop below, so burst particles move and age in this same step, whereas those
    // emitted further down start moving on the next one.
    if (burstPending_ && playing_) Emit(burstCount);
    burstPending_ = false;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= kGravity * gravityFactor * dt;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    cycleTime_ += dt;
    // Only the part of the step inside the cycle emits: with duration 1, going from 0.9 to 1.1
    // counts 0.1 seconds.
    const float emitTime = std::min(cycleTime_, duration) - (cycleTime_ - dt);
    if (emitTime > 0 && rateOverTime > 0) {
        // Carries the fraction between steps, so low rates still emit: 30 per second over 0.02 s
        // adds 0.6, then 1.2, which emits one and keeps 0.2.
        emitDebt_ += rateOverTime * emitTime;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    if (cycleTime_ >= duration) {
        if (looping && duration > 0) {
            // Keeps the overshoot, so 1.1 in a cycle of 1 continues at 0.1. A step spanning
            // several cycles still releases a single burst.
            cycleTime_ = std::fmod(cycleTime_, duration);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::OnFrame() {
    Simulate(Time::step());
}

void ParticleSystem::OnEnable() {
    object().scene().engine().drawList().Add(*this, DrawPass::World);
    if (playOnCreate) Play();
}

void ParticleSystem::OnDisable() {
    Unregister();
    Stop(true);
}

bool ParticleSystem::IsDrawn() const {
    return !particles_.empty() && !IsDestroyPending() && isActiveAndEnabled();
}

void ParticleSystem::Draw(const DrawContext& ctx) {
    if (!ctx.camera) return;
    const std::shared_ptr<Sprite>& spr = sprite ? sprite : DefaultSprite();
    if (!spr || !spr->texture()) return;
    const Vec2 ws = spr->worldSize();
    const float longest = std::max(ws.x, ws.y);
    if (longest <= 0) return;
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float shown = p.size * Lerp(1.0f, endSizeScale, t);
        if (shown <= 0) continue;
        Color c = p.color;
        // Alpha is untouched for the first half of life, then falls linearly: half is left at t =
        // 0.75 and none at 1.
        if (fadeOut) c.a *= 1.0f - std::clamp((t - 0.5f) * 2.0f, 0.0f, 1.0f);
        if (c.a <= 0) continue;
        const float rot =
            alignToVelocity ? std::atan2(p.velocity.y, p.velocity.x) / kDegToRad : p.rotation;
        // Scales the sprite so that its longest side measures `shown` units, keeping its
        // proportions.
        const float k = shown / longest;
        const Quad world = SpriteRenderer::SpriteWorldQuad(*spr, p.position, rot, {k, k});
        ctx.renderer.DrawSprite(*spr, SpriteRenderer::ToScreen(world, *ctx.camera), c, 1.0f, blend);
    }
}

void ParticleSystem::Deserialize(const TemplateProps& props) {
    // Current values serve as the defaults, so a key that is absent leaves its setting alone.
    duration = props.Float("duration", duration);
    looping = props.Bool("looping", looping);
    playOnCreate = props.Bool("playOnCreate", playOnCreate);
    burstCount = props.Int("burstCount", burstCount);
    rateOverTime = props.Float("rateOverTime", rateOverTime);
    maxParticles = props.Int("maxParticles", maxParticles);
    lifetime = ReadRange(props, "lifetime", lifetime);
    launchSpeed = ReadRange(props, "launchSpeed", launchSpeed);
    size = ReadRange(props, "size", size);
    rotation = ReadRange(props, "rotation", rotation);
    angularVelocity = ReadRange(props, "angularVelocity", angularVelocity);
    color = props.GetColor("color", color);
    gravityFactor = props.Float("gravityFactor", gravityFactor);
    arcDegrees = props.Float("arcDegrees", arcDegrees);
    arcCenter = props.Float("arcCenter", arcCenter);
    shapeRadius = props.Float("shapeRadius", shapeRadius);
    endSizeScale = props.Float("endSizeScale", endSizeScale);
    fadeOut = props.Bool("fadeOut", fadeOut);
    alignToVelocity = props.Bool("alignToVelocity", alignToVelocity);
    if (props.Bool("additive", false)) blend = BlendMode::Additive;
    if (props.Has("sprite")) sprite = Sprite::Load(props.String("sprite"));
    if (props.Has("layer")) layerID = SortingLayer::Add(props.String("layer"));
    // Read after "layer", so an explicit ID wins when both are given.
    if (props.Has("layerID")) layerID = props.Int("layerID");
    order = props.Int("order", order);
    if (props.Has("seed")) SetSeed(static_cast<std::uint32_t>(props.Int("seed")));
}

}  // namespace rt
