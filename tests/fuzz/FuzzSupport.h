#pragma once

// Shared by the libFuzzer targets: inputs as text, and a quiet log (every line still reaches
// the listeners, so error paths run as in the program).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/log/Log.h"

namespace brimo::fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void Quiet() {
    static const bool once = [] {
        rt::Log::SetOutputEnabled(false);
        return true;
    }();
    (void)once;
}

}  // namespace brimo::fuzz
