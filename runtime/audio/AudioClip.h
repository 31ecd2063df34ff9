#pragma once

#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace rt {

/// A sound loaded from the built-in assets (.wav or .ogg), shared by every source that
/// plays it. Clips are cached per asset path by the AudioSystem.
class AudioClip {
  public:
    AudioClip(std::string name, float length) : name_(std::move(name)), length_(length) {}

    /// The asset path it was loaded from ("Sounds/merge01").
    const std::string& name() const { return name_; }
    /// Duration in seconds.
    float length() const { return length_; }

    /// The clip of an asset path from the current AudioSystem's cache, or null when the asset
    /// is missing or unreadable. With no AudioSystem a clip that only knows its length is
    /// made (nothing can play it).
    static std::shared_ptr<AudioClip> Load(std::string_view assetPath);

  private:
    friend class AudioSystem;

    std::string name_;
    float length_;
    Mix_Chunk* chunk_ = nullptr;  // owned by the AudioSystem that loaded it
};

}  // namespace rt
