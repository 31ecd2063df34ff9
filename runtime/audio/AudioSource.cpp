/*
 * Gives a component a mixer channel, taken at the first play and kept until the source is
 * destroyed. Calls go to the AudioSystem of the engine that owns the scene. A channel number
 * counts only together with the serial of the system that issued it: under another system the old
 * number is ignored, and the next play takes a new one.
 */
#include "runtime/audio/AudioSource.h"

#include <algorithm>

#include "runtime/app/Engine.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Template.h"

namespace rt {

AudioSource::~AudioSource() {
    Release();
}

// The audio of the run that owns this source's scene.
AudioSystem* AudioSource::System() const {
    AudioSystem* s = object().scene().engine().audio();
    return s && (channel_ < 0 || s->serial() == systemSerial_) ? s : nullptr;
}

bool AudioSource::Channel() {
    AudioSystem* s = object().scene().engine().audio();
    if (!s) return false;
    if (channel_ >= 0 && s->serial() == systemSerial_) return true;
    channel_ = s->AcquireChannel();
    systemSerial_ = s->serial();
    return true;
}

void AudioSource::Release() {
    if (channel_ < 0) return;
    if (AudioSystem* s = System()) s->ReleaseChannel(channel_);
    // Makes the destructor's Release a no-op after OnDestroy, so it returns before it would reach
    // for the scene.
    channel_ = -1;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Keeps the scale of a running PlayOnce: at scale 0.5, a new volume of 0.8 reaches the mixer
    // as 0.4.
    if (channel_ >= 0)
        if (AudioSystem* s = System()) s->SetVolume(channel_, volume_ * volumeScale_);
}

void AudioSource::Play() {
    if (!clip_ || !Channel()) return;
    // Drops the scale an earlier PlayOnce left, which SetVolume would otherwise apply to this
    // sound.
    volumeScale_ = 1.0f;
    System()->Play(channel_, *clip_, volume_, loop_);
}

void AudioSource::PlayOnce(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !Channel()) return;
    volumeScale_ = std::max(volumeScale, 0.0f);
    System()->Play(channel_, *clip, volume_ * volumeScale_, false);
}

void AudioSource::Stop() {
    if (channel_ < 0) return;
    if (AudioSystem* s = System()) s->Stop(channel_);
}

void AudioSource::Pause() {
    if (channel_ < 0) return;
    if (AudioSystem* s = System()) s->Pause(channel_);
}

void AudioSource::Resume() {
    if (channel_ < 0) return;
    if (AudioSystem* s = System()) s->Resume(channel_);
}

bool AudioSource::isPlaying() const {
    if (channel_ < 0) return false;
    AudioSystem* s = System();
    return s && s->IsPlaying(channel_);
}

void AudioSource::Deserialize(const TemplateProps& props) {
    if (std::string path = props.String("clip"); !path.empty()) clip_ = AudioClip::Load(path);
    volume_ = std::clamp(props.Float("volume", volume_), 0.0f, 1.0f);
    loop_ = props.Bool("loop", loop_);
    playOnCreate_ = props.Bool("playOnCreate", playOnCreate_);
}

void AudioSource::OnEnable() {
    // Applies at every OnEnable, so a source that OnDisable stopped starts its clip from the
    // beginning.
    if (playOnCreate_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Release();
}

}  // namespace rt
