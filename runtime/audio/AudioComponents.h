#pragma once

namespace rt {

/// Makes "AudioSource" available to templates.
void RegisterAudioComponents();

}  // namespace rt
