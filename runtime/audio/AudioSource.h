#pragma once

#include <cstdint>
#include <memory>

#include "runtime/core/Component.h"

namespace rt {

class AudioClip;
class AudioSystem;

/// Plays clips on a mixer channel of its own, so a source plays one sound at a time
/// (PlayOnce included). Needs an AudioSystem in the engine; without one it stays silent
/// and never reports playing.
class AudioSource : public Component {
  public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    /// 0..1; applies to what is playing at once.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    /// Plays the clip when the source is enabled (after OnCreate) — for sources set up in
    /// templates.
    bool playOnCreate() const { return playOnCreate_; }
    void SetPlayOnCreate(bool on) { playOnCreate_ = on; }

    /// Starts the clip from its beginning (again, if it was playing).
    void Play();
    /// Plays `clip` once at volume × volumeScale without changing the source's clip.
    void PlayOnce(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void Resume();
    /// True while a sound of this source is audible: for the clip's length (forever when
    /// looping) from Play, not while paused, not after Stop. The silent back end times
    /// it on the frame loop's clock.
    bool isPlaying() const;

    /// Template properties: "clip" (asset path), "volume", "loop", "playOnCreate".
    void Deserialize(const TemplateProps& props) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    AudioSystem* System() const;
    bool Channel();
    void Release();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float volumeScale_ = 1.0f;  // of the sound playing now (PlayOnce)
    bool loop_ = false;
    bool playOnCreate_ = false;
    int channel_ = -1;
    std::uint64_t systemSerial_ = 0;
};

}  // namespace rt
