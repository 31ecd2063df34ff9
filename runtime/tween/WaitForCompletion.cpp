/*
 * Builds a wait that ends once the tween completes, is killed or is missing.
 */
#include "runtime/tween/WaitForCompletion.h"

namespace rt {

WaitUntil WaitForCompletion(const Tween& tween) {
    return WaitUntil{
        [core = tween.core()] { return !core || !core->IsActive() || core->IsComplete(); }};
}

}  // namespace rt
