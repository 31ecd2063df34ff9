/*
 * Fills a scene with a camera and a fixed mix of sprites, so that repeated drawing runs work on
 * the same content.
 */
#pragma once
// Scenes shared by the drawing benchmarks.

#include <random>
#include <string>

#include "runtime/core/Scene.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"

namespace bench {

// A board camera and 300 sprites: balls of every level, burst shards and drops, some turned.
inline void Build300Sprites(rt::Scene& scene) {
    auto* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<rt::Camera>()->SetHalfHeight(9.6f);

    const char* colours[] = {"#E8413C", "#F28C28", "#F5C542", "#7BC043", "#2FB5A3", "#3A86FF",
                             "#8E5CF7", "#E056A0", "#A0522D", "#5D6D7E", "#FFD700"};
    // The fixed seed repeats the same positions and angles on each call with the same standard
    // library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-5, 5), y(-9, 9), angle(0, 360);
    for (int i = 0; i < 300; ++i) {
        std::string name;
        // Gives 100 shards, 40 dots (multiples of 5 but not of 3) and 160 discs. Colour and radius
        // share i % 11: i = 7 gives #E056A0 with radius 24 + 56 = 80.
        if (i % 3 == 0)
            name = "proc:shard?length=40&width=12";
        else if (i % 5 == 0)
            name = "proc:dot?radius=12";
        else
            name = std::string("proc:disc?color=") + colours[i % 11] +
                   "&radius=" + std::to_string(24 + (i % 11) * 8);
        auto* o = scene.CreateObject("S" + std::to_string(i));
        o->transform().SetPosition({x(rng), y(rng), 0});
        if (i % 3 == 0) o->transform().SetRotation(angle(rng));
        auto* sr = o->AddComponent<rt::SpriteRenderer>();
        sr->SetSprite(rt::Sprite::Load(name));
        // Seven sorting orders, 0 to 6, interleave the three kinds.
        sr->SetOrder(i % 7);
    }
}

}  // namespace bench
