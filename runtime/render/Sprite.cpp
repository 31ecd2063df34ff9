/*
 * Turns textures into sprites and shares them by name. Load tries the cache of sprites, then the
 * set of failed names, and only then generates a picture or reads a PNG. Either outcome is
 * remembered, so a name that failed is not tried again until ClearCache runs.
 */
#include "runtime/render/Sprite.h"

#include <map>
#include <set>

#include "runtime/assets/Assets.h"
#include "runtime/log/Log.h"
#include "runtime/render/ProceduralSprites.h"
#include "runtime/render/Texture.h"

namespace rt {
namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::set<std::string, std::less<>> failed;  // logged once
};
Cache& cache() {
    static auto* c = new Cache;  // leaked: sprites may outlive other statics at exit
    return *c;
}

}  // namespace

// A zero or negative pixelsPerUnit becomes the default 100, which keeps the division in
// worldSize() away from zero.
Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
               SpriteBorder border)
    : texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit),
      border_(border) {
    // Tests the member because the parameter has already been moved from and is null here.
    if (rect_.Empty() && texture_)
        rect_ = Rect{0, 0, static_cast<float>(texture_->width()),
                     static_cast<float>(texture_->height())};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
    if (!texture) return nullptr;
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view name) {
    Cache& c = cache();
    if (auto it = c.sprites.find(name); it != c.sprites.end()) return it->second;
    if (name.empty() || c.failed.contains(name)) return nullptr;

    std::shared_ptr<Sprite> sprite;
    if (name.starts_with("proc:")) {
        std::string error;
        sprite = ProceduralSprites::FromName(name, &error);
        if (!sprite) Log::Error("Bad sprite name \"" + std::string(name) + "\": " + error);
    } else if (auto file = Assets::Find(name, {".png"})) {
        // A file that fails to load leaves `sprite` null, so the name joins the failed set below
        // just like a missing asset.
        if (auto tex = Texture::LoadFile(*file)) sprite = Create(std::move(tex));
    } else {
        Log::Warning("Sprite not found: " + std::string(name));
    }
    if (!sprite) {
        c.failed.emplace(name);
        return nullptr;
    }
    // Set before the sprite is cached, so later callers get it with its name; Create leaves the
    // name empty.
    sprite->name_ = std::string(name);
    c.sprites.emplace(std::string(name), sprite);
    return sprite;
}

// Sprites still held elsewhere live on, but the next Load of their name makes a separate object.
// Failed names get another try and may be logged again.
void Sprite::ClearCache() {
    cache().sprites.clear();
    cache().failed.clear();
}

}  // namespace rt
