/*
 * Plays clips through SDL_mixer or, without it, only keeps the times that tell whether a sound
 * would still be running. A channel number is both an index into channels_ and the mixer's own
 * channel, so the mixer must have at least as many channels as the vector. The channel records are
 * kept up in both modes, but IsPlaying asks the mixer when it is open and the clock when it is
 * not. Loaded chunks belong to this object and are freed before the mixer closes.
 */
#include "runtime/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/log/Log.h"
#include "runtime/time/Time.h"

namespace rt {
namespace {

// Starts at 1, so the 0 that an AudioSource begins with matches no system.
std::atomic<std::uint64_t> nextSerial{1};

constexpr int kChannelBlock = 8;

// Without a sound card ALSA fills stderr with complaints before failing; when nothing could
// answer anyway, go straight to the dummy driver. An explicit SDL_AUDIODRIVER is respected.
bool NoDeviceExpected() {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return false;
    if (std::getenv("PULSE_SERVER")) return false;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return false;
    // Even without /dev/snd, a PulseAudio or PipeWire socket in the runtime folder means a sound
    // server may answer.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
            std::filesystem::exists(dir / "pipewire-0", ec))
            return false;
    }
    return true;
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    // Balances the init above, so that OpenMixer's second attempt starts the audio subsystem
    // afresh and picks up the dummy driver hint.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Little-endian: the bytes 44 AC 00 00 (hex) give 44100. The top byte is widened to unsigned
// first, because shifting 128 or more by 24 bits would overflow an int.
std::uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Ogg Vorbis: the sample rate from the identification header, the sample count from the
// granule position of the last page.
std::optional<float> OggLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto ident = data.find("\x01vorbis");
    auto last = data.rfind("OggS");
    // The sums are the ends of the fields read below, so a truncated file gives no length instead
    // of a read past the buffer.
    if (ident == std::string::npos || last == std::string::npos || ident + 16 > data.size() ||
        last + 14 > data.size())
        return std::nullopt;
    auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // The rate follows the 7-byte marker, a 4-byte version and one channel-count byte, hence 12.
    // The granule position starts 6 bytes into the page, after "OggS", a version and a flags byte.
    // A granule of 88200 at a rate of 44100 makes 2 seconds.
    std::uint32_t rate = ReadU32(bytes + ident + 12);
    std::uint64_t granule =
        ReadU32(bytes + last + 6) | (static_cast<std::uint64_t>(ReadU32(bytes + last + 10)) << 32);
    if (rate == 0) return std::nullopt;
    return static_cast<float>(static_cast<double>(granule) / rate);
}

std::optional<float> WavLength(const std::string& file) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return std::nullopt;
    // Only the byte count is needed. For 16-bit stereo at 44100 Hz a second takes 44100 * 2 * 2 =
    // 176400 bytes, so 352800 bytes last 2 seconds.
    SDL_FreeWAV(buf);
    const double bytesPerSecond =
        static_cast<double>(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
    if (bytesPerSecond <= 0) return std::nullopt;
    return static_cast<float>(len / bytesPerSecond);
}

bool IsOgg(const std::string& file) {
    return file.size() >= 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
}

}  // namespace

AudioSystem::AudioSystem(AudioBackend backend) : serial_(nextSerial++) {
    if (backend == AudioBackend::Auto) mixer_ = OpenMixer();
}

AudioSystem::~AudioSystem() {
    CloseMixer();
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->audio() : nullptr;
}

bool AudioSystem::OpenMixer() {
    bool open = !NoDeviceExpected() && OpenDevice();
    if (!open) {
        // No device: SDL's dummy driver still runs the mixer, so playback behaves as usual.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open = OpenDevice();
    }
    if (!open) {
        Log::Warning(std::string("no audio output (") + SDL_GetError() + "); sound is silent");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannelBlock);
    return true;
}

void AudioSystem::CloseMixer() {
    if (!mixer_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, clip] : clips_) {
        if (clip && clip->chunk_) Mix_FreeChunk(clip->chunk_);
        // Sources may hold the clip longer than this system lives; the null keeps Play from
        // handing a freed chunk to a later mixer.
        if (clip) clip->chunk_ = nullptr;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer_ = false;
}

double AudioSystem::Now() {
    return Time::state().realPlayTime;
}

std::unique_ptr<AudioClip> AudioSystem::ReadClipInfo(const std::string& file, std::string name) {
    std::optional<float> length = IsOgg(file) ? OggLength(file) : WavLength(file);
    if (!length) return nullptr;
    return std::make_unique<AudioClip>(std::move(name), *length);
}

std::shared_ptr<AudioClip> AudioSystem::LoadClip(std::string_view assetPath) {
    std::string key(assetPath);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::optional<std::filesystem::path> file = Assets::Find(assetPath, {".wav", ".ogg"});
    if (!file) return nullptr;  // not cached: the asset may be added later (tests, tools)
    std::shared_ptr<AudioClip> clip;
    if (mixer_) {
        Mix_Chunk* chunk = Mix_LoadWAV(file->c_str());
        if (chunk) {
            int freq = 0, channels = 0;
            Uint16 format = 0;
            // SDL_mixer converts a chunk to the output format while loading, so its length in
            // seconds follows from the opened device's format, not from the file's.
            Mix_QuerySpec(&freq, &format, &channels);
            const double bytesPerSecond =
                static_cast<double>(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
            clip = std::make_shared<AudioClip>(
                key, bytesPerSecond > 0 ? static_cast<float>(chunk->alen / bytesPerSecond) : 0);
            clip->chunk_ = chunk;
        }
    } else {
        clip = ReadClipInfo(file->string(), key);
    }
    if (!clip) Log::Warning("audio clip " + file->string() + " is unreadable");
    // A null clip is stored too, so an unreadable file is tried and warned about once; later calls
    // get the null from the cache.
    clips_[key] = clip;
    return clip;
}

int AudioSystem::AcquireChannel() {
    auto it =
        std::find_if(channels_.begin(), channels_.end(), [](const Channel& c) { return !c.inUse; });
    // Computed before emplace_back can invalidate the iterator. With no free slot it equals the
    // old size, which is the index of the slot about to be added.
    int index = static_cast<int>(it - channels_.begin());
    if (it == channels_.end()) {
        channels_.emplace_back();
        // An argument of -1 only asks for the count. The ninth channel finds 8 in the mixer and
        // raises it to 9 + 8 = 17, so the next eight need no further call.
        if (mixer_ && Mix_AllocateChannels(-1) < static_cast<int>(channels_.size()))
            Mix_AllocateChannels(static_cast<int>(channels_.size()) + kChannelBlock);
    }
    channels_[index] = Channel{};
    channels_[index].inUse = true;
    return index;
}

void AudioSystem::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    // Silences the channel before it can be handed out again, so its next owner does not start
    // with this sound.
    Stop(channel);
    channels_[channel].inUse = false;
}

void AudioSystem::Play(int channel, const AudioClip& clip, float volume, bool loop) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    Channel& c = channels_[channel];
    c.started = true;
    c.paused = false;
    c.loop = loop;
    c.endTime = Now() + clip.length();
    if (mixer_ && clip.chunk_) {
        // Set before the start, so the sound does not begin at the channel's previous volume.
        // MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        // When the mixer refuses the sound, the record must not claim that it started.
        if (Mix_PlayChannel(channel, clip.chunk_, loop ? -1 : 0) < 0) c.started = false;
    }
}

void AudioSystem::Stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    channels_[channel].started = false;
    channels_[channel].paused = false;
    if (mixer_) Mix_HaltChannel(channel);
}

void AudioSystem::Pause(int channel) {
    // Skips a channel that is already paused, so a second Pause cannot overwrite the remaining
    // time.
    if (!IsPlaying(channel)) return;
    Channel& c = channels_[channel];
    c.paused = true;
    // A 3-second clip started at 10 ends at 13; paused at 11 it has 2 seconds left, and resumed at
    // 20 it ends at 22.
    c.remaining = c.endTime - Now();
    if (mixer_) Mix_Pause(channel);
}

void AudioSystem::Resume(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size()) || !channels_[channel].paused)
        return;
    Channel& c = channels_[channel];
    c.paused = false;
    c.endTime = Now() + c.remaining;
    if (mixer_) Mix_Resume(channel);
}

void AudioSystem::SetVolume(int channel, float volume) {
    if (mixer_ && channel >= 0 && channel < static_cast<int>(channels_.size()))
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool AudioSystem::IsPlaying(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return false;
    const Channel& c = channels_[channel];
    if (!c.started || c.paused) return false;
    if (mixer_) return Mix_Playing(channel) != 0;
    // A loop has no end on the clock, so its endTime is ignored and it plays until stopped or
    // paused.
    return c.loop || Now() < c.endTime;
}

}  // namespace rt
