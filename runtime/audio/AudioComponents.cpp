/*
 * Enters AudioSource in the component registry under the name that templates use.
 */
#include "runtime/audio/AudioComponents.h"

#include "runtime/audio/AudioSource.h"
#include "runtime/core/Template.h"

namespace rt {

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace rt
