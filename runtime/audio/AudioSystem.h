#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/app/EngineSystem.h"

namespace rt {

class AudioClip;

enum class AudioBackend {
    /// SDL_mixer on the default device; without one, SDL's dummy driver; failing that, silence.
    Auto,
    /// No device at all; playback is timed on the frame loop's clock (headless runs).
    Silent,
};

/// Sound output: SDL audio with SDL_mixer, or a silent back end that keeps the same
/// is-playing timing on the engine's clock, so game logic behaves alike with and without a
/// device. A missing device never is an error.
class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(AudioBackend backend = AudioBackend::Auto);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The system added to the current engine (Engine::Current()), or null.
    static AudioSystem* Current();

    /// "sdl_mixer" or "silent".
    const char* backendName() const { return mixer_ ? "sdl_mixer" : "silent"; }
    bool silent() const { return !mixer_; }
    /// Distinguishes systems made one after another at the same address.
    std::uint64_t serial() const { return serial_; }

    /// Looks the asset path up with the extensions .wav and .ogg; cached. Null when missing
    /// or unreadable; the caller decides whether to log.
    std::shared_ptr<AudioClip> LoadClip(std::string_view assetPath);

    // One mixer channel per audio source.
    int AcquireChannel();
    void ReleaseChannel(int channel);
    void Play(int channel, const AudioClip& clip, float volume, bool loop);
    void Stop(int channel);
    void Pause(int channel);
    void Resume(int channel);
    void SetVolume(int channel, float volume);
    /// Sounding now: started, not stopped or paused, and (unless looping) not yet at its end.
    bool IsPlaying(int channel) const;

    /// Reads the length of a .wav or .ogg file without a device; null when unreadable.
    static std::unique_ptr<AudioClip> ReadClipInfo(const std::string& file, std::string name);

  private:
    struct Channel {
        bool inUse = false, started = false, paused = false, loop = false;
        double endTime = 0, remaining = 0;
    };
    bool OpenMixer();
    void CloseMixer();
    static double Now();

    bool mixer_ = false;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::uint64_t serial_;
};

}  // namespace rt
