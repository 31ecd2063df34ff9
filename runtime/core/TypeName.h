#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

namespace detail {

// The compiler spells the type inside its pretty function name:
//   gcc:   "... RawTypeName() [with T = a::B; std::string_view = ...]"
//   clang: "... RawTypeName() [T = a::B]"
template <class T>
constexpr std::string_view RawTypeName() {
    return __PRETTY_FUNCTION__;
}

constexpr std::string_view ExtractTypeName(std::string_view pretty) {
    constexpr std::string_view marker = "T = ";
    std::size_t start = pretty.find(marker);
    if (start == std::string_view::npos) return pretty;
    start += marker.size();
    std::size_t end = pretty.find(';', start);
    if (end == std::string_view::npos) end = pretty.rfind(']');
    if (end == std::string_view::npos || end < start) end = pretty.size();
    return pretty.substr(start, end - start);
}

/// "a::b::C" → "a.b.C"; anonymous namespaces vanish, as the system's names have none.
inline std::string DotQualified(std::string_view cpp) {
    constexpr std::string_view anonymous[] = {"(anonymous namespace)::", "{anonymous}::"};
    std::string out;
    out.reserve(cpp.size());
    for (std::size_t i = 0; i < cpp.size();) {
        bool skipped = false;
        for (std::string_view a : anonymous)
            if (cpp.substr(i, a.size()) == a) {
                i += a.size();
                skipped = true;
                break;
            }
        if (skipped) continue;
        if (cpp.substr(i, 2) == "::") {
            out += '.';
            i += 2;
        } else {
            out += cpp[i++];
        }
    }
    return out;
}

/// The part after the last "." outside template arguments.
inline std::string LastSegment(const std::string& full) {
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '.' && depth == 0)
            cut = i + 1;
    }
    return full.substr(cut);
}

}  // namespace detail

/// The namespace-qualified name of T with "." separators, as the system's log lines and
/// object names spell it: "VexaGames.Thread.MainThreadDispatcher", "GameUIManager".
/// Computed once per type at first use.
template <class T>
const std::string& TypeFullName() {
    static const std::string name =
        detail::DotQualified(detail::ExtractTypeName(detail::RawTypeName<T>()));
    return name;
}

/// The name of T without its namespace: "MainThreadDispatcher".
template <class T>
const std::string& TypeShortName() {
    static const std::string name = detail::LastSegment(TypeFullName<T>());
    return name;
}

}  // namespace rt
