/*
 * Plays short sounds on pooled audio sources and background music on one source of its own.
 * PlaySound counts the request, finds or adds a source, and takes the clip from GetSound's cache.
 * The music methods share bgMusicSource, which PlayRandomBGMusic creates; until then pausing,
 * resuming and stopping do nothing.
 */
#include "game/SoundManager.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/log/Log.h"

namespace {

constexpr float kMusicVolume = 0.5f;

}  // namespace

SoundManager& SoundManager::Instance() {
    // Replacing the manager also drops its clip cache, play counts and music list, and ends the
    // life of references returned earlier. Call Instance() anew instead of keeping the result.
    if (!instance || !instance->soundManagerObj) instance.reset(new SoundManager());
    return *instance;
}

SoundManager::SoundManager() {
    if (rt::Scene* scene = rt::Scene::Current()) {
        soundManagerObj = scene->CreateObject("RedPacketSoundManager");
        scene->KeepAcrossScenes(soundManagerObj.get());
    }
}

int SoundManager::PlayedCount(const std::string& soundName) const {
    auto it = playedCounts.find(soundName);
    return it == playedCounts.end() ? 0 : it->second;
}

void SoundManager::PlaySound(const std::string& soundName, float volume) {
    // Counted before anything can fail, so a request with a missing clip counts too.
    ++playedCounts[soundName];
    rt::AudioSource* source = nullptr;
    // There is no early exit, so the last silent source in the list is used. Null refs are passed
    // over.
    for (const auto& s : audioSources)
        if (s && !s->isPlaying()) source = s.get();
    if (!source) {
        if (!soundManagerObj) return;
        // The pool grows only when no source is silent: three sounds overlapping on an empty pool
        // leave three sources for reuse.
        source = soundManagerObj->AddComponent<rt::AudioSource>();
        audioSources.emplace_back(source);
    }
    source->SetVolume(volume);
    std::shared_ptr<rt::AudioClip> clip = GetSound(soundName);
    source->SetClip(clip);
    if (clip) source->PlayOnce(clip);
}

std::shared_ptr<rt::AudioClip> SoundManager::GetSound(const std::string& soundName) {
    if (!audioClips) audioClips.emplace();
    auto it = audioClips->find(soundName);
    // A failed load is stored as null as well, so a missing file is looked up once and not loaded
    // again.
    if (it == audioClips->end())
        it = audioClips->emplace(soundName, rt::AudioClip::Load("Sounds/" + soundName)).first;
    if (!it->second) rt::Log::Error("音频未找到" + soundName);
    return it->second;
}

void SoundManager::PlayRandomBGMusic() {
    if (bgMusicAudioClips.empty()) return;
    // The music source sits on its own object, apart from soundManagerObj, and is made again if
    // its ref has become null.
    if (!bgMusicSource)
        if (rt::Scene* scene = rt::Scene::Current())
            bgMusicSource = scene->CreateObject("bgMusicSource")->AddComponent<rt::AudioSource>();
    if (!bgMusicSource) return;
    const int pick = rt::Random::Range(0, static_cast<int>(bgMusicAudioClips.size()));
    bgMusicSource->SetClip(bgMusicAudioClips[pick]);
    // Looping is read when playback starts.
    bgMusicSource->SetVolume(kMusicVolume);
    bgMusicSource->SetLoop(true);
    bgMusicSource->Play();
}

void SoundManager::PauseBGMusic() {
    if (bgMusicSource) bgMusicSource->Pause();
}

void SoundManager::UnPauseBGMuisc() {
    if (bgMusicSource) bgMusicSource->Resume();
}

void SoundManager::StopBGMusic() {
    if (bgMusicSource) bgMusicSource->Stop();
}
