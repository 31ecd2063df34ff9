#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brimo::devserver {

/// A request whose body or fields are unusable; answered with HTTP 400, nothing stored.
class BadRequest : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Type-checked access to the fields of a JSON request body. A missing key reads as the
/// field's zero value, as the client's serializer would; a key of the wrong type is refused.
class RequestFields {
  public:
    /// Longest string accepted in any field, in bytes.
    static constexpr std::size_t kMaxString = 512;
    /// Deepest nesting of arrays and objects accepted in a body; the records the client sends
    /// nest two levels at most.
    static constexpr int kMaxDepth = 16;

    /// Refuses a body that is no JSON object or nests deeper than `kMaxDepth`.
    static nlohmann::json parseObject(std::string_view body);
    /// Whether the arrays and objects of the JSON `text` nest at most `maxDepth` deep. Linear
    /// and without recursion, so it is safe on any input; it does not check the syntax.
    static bool withinDepth(std::string_view text, int maxDepth);
    static std::int64_t requireInt(const nlohmann::json& j, const char* key);
    static std::int64_t optInt(const nlohmann::json& j, const char* key);
    static double optNumber(const nlohmann::json& j, const char* key);
    static std::string optString(const nlohmann::json& j, const char* key);
    /// Refuses the body when any of `keys` is present but no string (or an overlong one).
    static void checkStrings(const nlohmann::json& j, std::initializer_list<const char*> keys);
};

}  // namespace brimo::devserver
