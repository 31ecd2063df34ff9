/*
 * Builds a wait whose condition shares ownership of the tween's core, so it may outlive the
 * handle.
 */
#include "runtime/tween/TweenDone.h"

namespace rt {

Until TweenDone(const Tween& tween) {
    return Until{
        [core = tween.core()] { return !core || !core->IsActive() || core->IsComplete(); }};
}

}  // namespace rt
