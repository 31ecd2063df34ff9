#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace rt {

class Component;

namespace detail {

/// Dense number of a component's dynamic type, handed out the first time a component of that
/// type is attached; the same type always gets the same number. Thread safe.
std::uint32_t ComponentTypeNumber(const std::type_info& type);

/// Component type numbers the lookup tables below cover; types numbered beyond fall back to
/// a cast per lookup.
inline constexpr std::uint32_t kTypeTableSize = 1024;

/// For one looked-up type T, whether the component types are a T: 0 not known yet, 1 no,
/// 2 yes. Each entry is filled by one dynamic_cast the first time a component of that type
/// meets a lookup of T; from then on a lookup costs a table read per component. The answers
/// never change, so racing writers store the same byte.
template <class T>
struct TypeTable {
    static inline std::atomic<std::uint8_t> answers[kTypeTableSize] = {};
};

}  // namespace detail
}  // namespace rt
