/*
 * Gets a clip through the current AudioSystem and its cache; with none running, it reads the
 * file's length afresh on each call.
 */
#include "runtime/audio/AudioClip.h"

#include "runtime/assets/Assets.h"
#include "runtime/audio/AudioSystem.h"

namespace rt {

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view assetPath) {
    if (AudioSystem* s = AudioSystem::Current()) return s->LoadClip(assetPath);
    auto file = Assets::Find(assetPath, {".wav", ".ogg"});
    return file ? std::shared_ptr<AudioClip>(
                      AudioSystem::ReadClipInfo(file->string(), std::string(assetPath)))
                : nullptr;
}

}  // namespace rt
