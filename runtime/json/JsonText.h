#pragma once

// Every JSON text the program reads goes through ParseText: nesting deeper than kMaxDepth is
// refused before the library builds a value, since walking, copying, printing and freeing
// values recurse once per level and a hostile text of some ten thousand brackets would run
// the stack out.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/json/JsonFwd.h"

namespace rt::json {

/// Arrays and objects nested deeper than this are refused (the assets nest about a dozen).
inline constexpr std::size_t kMaxDepth = 128;

/// The outcome of a parse: a value, or the reason there is none.
template <class T>
struct Result {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

/// Empty when `text` nests no deeper than kMaxDepth, else the reason it is refused. Brackets
/// inside strings do not count; one pass over the text.
std::string DepthError(std::string_view text);

/// Parses JSON text; never throws. The error names the malformed spot or the depth bound.
Result<Json> ParseText(std::string_view text);
/// The same, with the library's per-element callback (for checks during the parse).
Result<Json> ParseText(std::string_view text, const Json::parser_callback_t& callback);

}  // namespace rt::json
