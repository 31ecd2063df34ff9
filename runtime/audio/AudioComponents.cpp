/*
 * Registers AudioSource as a template type, with a table of the keys that AudioSource::Deserialize
 * reads. The defaults are text that repeats the member initialisers in AudioSource, so a change to
 * one needs the other.
 */
#include "runtime/audio/AudioComponents.h"

#include "runtime/audio/AudioSource.h"
#include "runtime/core/TemplateFormat.h"

namespace rt {

namespace {

constexpr TemplateKey kAudioSource[] = {
    {"clip", "asset path", "", "The sound it plays (a WAV asset)."},
    {"volume", "number, 0 to 1", "1", "Volume."},
    {"loop", key::Bool, "false", "Plays the clip over and over."},
    {"playOnCreate", key::Bool, "false", "Plays the clip when the component is enabled."},
};

}  // namespace

void RegisterAudioComponents() {
    RegisterTemplateType<AudioSource>(
        "AudioSource", "Plays clips on a mixer channel of its own, one sound at a time.",
        {kAudioSource});
}

}  // namespace rt
