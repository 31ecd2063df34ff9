#pragma once
// Numbers typed on command lines and in settings: the whole text must be the number.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace rt {

/// A whole number in decimal, nothing before or after it, within T's range.
template <class T>
bool ParseWholeNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

/// A finite decimal number (strtod's forms), nothing after it.
inline bool ParseFiniteNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace rt
