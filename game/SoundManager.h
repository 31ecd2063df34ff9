#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/Ref.h"

namespace rt {
class AudioClip;
class AudioSource;
class SceneObject;
}  // namespace rt

/// Plays the game's short sounds through a growing set of audio sources that are reused
/// once silent; clips are loaded by name on first use and cached. Made on first use.
class SoundManager {
  public:
    inline static const std::string collisionGround = "collisionGround";
    inline static const std::string merge01 = "merge01";
    inline static const std::string merge02 = "merge02";

    /// Made on first use; made afresh when the scene that held its object is gone.
    static SoundManager& Instance();

    void PlaySound(const std::string& soundName, float volume);
    /// The clip, or null (logged on every request) when "Sounds/" + name is missing.
    std::shared_ptr<rt::AudioClip> GetSound(const std::string& soundName);

    void PlayRandomBGMusic();
    void PauseBGMusic();
    void UnPauseBGMuisc();
    void StopBGMusic();

    rt::SceneObject* SoundManagerObj() const { return soundManagerObj.get(); }
    std::size_t SourceCount() const { return audioSources.size(); }
    /// Requests to play a sound of this name since the manager was made.
    int PlayedCount(const std::string& soundName) const;

    std::vector<std::shared_ptr<rt::AudioClip>> bgMusicAudioClips;

  private:
    SoundManager();

    inline static std::unique_ptr<SoundManager> instance;

    rt::Ref<rt::SceneObject> soundManagerObj;
    std::vector<rt::Ref<rt::AudioSource>> audioSources;
    std::optional<std::map<std::string, std::shared_ptr<rt::AudioClip>>> audioClips;
    rt::Ref<rt::AudioSource> bgMusicSource;
    std::map<std::string, int> playedCounts;
};

/// The music-player façade; nothing plays music through it on this platform.
class PTMusicPlayer {
  public:
    static void ChangeMusicPath(const std::string&) {}
    static void PlayAudio(float) {}
    static void StopAudio() {}
    static void PauseAudio() {}
    static void ResumeAudio() {}
    static void SetVolume(float) {}
};
