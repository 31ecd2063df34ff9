/*
 * Numbers component types from 0 in order of first request, under one lock shared by all callers.
 */
#include "runtime/core/ComponentType.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace rt::detail {

std::uint32_t ComponentTypeNumber(const std::type_info& type) {
    static std::mutex mutex;
    static auto* numbers = new std::unordered_map<std::type_index, std::uint32_t>;  // leaked: used until exit
    std::lock_guard lock(mutex);
    // size() is read before the insertion, and a known type keeps its number.
    const auto [it, added] =
        numbers->try_emplace(type, static_cast<std::uint32_t>(numbers->size()));
    return it->second;
}

}  // namespace rt::detail
