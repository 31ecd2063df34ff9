#pragma once

#include <algorithm>
#include <iterator>

namespace rt {

/// Erases the newest (last) element matching `pred`, keeping the others' order; false when
/// none matches. Short-lived entries (effects, shards) sit near the end of the lists they are
/// made into, so looking from there finds them at once.
template <class Vector, class Pred>
bool EraseNewest(Vector& v, Pred pred) {
    auto it = std::find_if(v.rbegin(), v.rend(), pred);
    if (it == v.rend()) return false;
    v.erase(std::next(it).base());
    return true;
}

}  // namespace rt
