/*
 * Turns a request body into a JSON object and reads typed fields from it, throwing BadRequest on
 * what it refuses. parseObject() comes first and limits the nesting; the field readers then work
 * on its result. Their messages name the key and the problem but do not quote the value.
 */
#include "devserver/RequestFields.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace brimo::devserver {

using nlohmann::json;

json RequestFields::parseObject(std::string_view body) {
    // Nesting is bounded before parsing: writing a deep value out again recurses per level.
    if (!withinDepth(body, kMaxDepth))
        throw BadRequest("body nests deeper than " + std::to_string(kMaxDepth) + " levels");
    auto j = json::parse(body, nullptr, false);
    if (j.is_discarded()) throw BadRequest("body is not JSON");
    if (!j.is_object()) throw BadRequest("body is not a JSON object");
    return j;
}

// Counts brackets outside strings, where an escaped quote does not end the string. With maxDepth
// 2, [[1],[2]] peaks at 2 and passes, while [[[ fails at its third bracket. Stray closers can take
// the depth below zero; the parser rejects such text later.
bool RequestFields::withinDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::int64_t RequestFields::requireInt(const json& j, const char* key) {
    if (!j.contains(key)) throw BadRequest(std::string("missing \"") + key + "\"");
    return optInt(j, key);
}

// A null counts as a wrong type here, unlike in optString(), and so does 1.0, which is held as a
// floating-point number.
std::int64_t RequestFields::optInt(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end()) return 0;
    // Tested before get(), which would turn 9223372036854775808 into a negative number.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX)
        throw BadRequest(std::string("\"") + key + "\" is out of range");
    if (!it->is_number_integer()) throw BadRequest(std::string("\"") + key + "\" is no integer");
    return it->get<std::int64_t>();
}

double RequestFields::optNumber(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end()) return 0.0;
    if (!it->is_number()) throw BadRequest(std::string("\"") + key + "\" is no number");
    const auto d = it->get<double>();
    if (!std::isfinite(d)) throw BadRequest(std::string("\"") + key + "\" is not finite");
    return d;
}

std::string RequestFields::optString(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) throw BadRequest(std::string("\"") + key + "\" is no string");
    auto s = it->get<std::string>();
    // Counts bytes, not characters: 512 bytes hold at most 170 three-byte characters.
    if (s.size() > kMaxString) throw BadRequest(std::string("\"") + key + "\" is too long");
    return s;
}

// Calls optString() for its exceptions alone; missing and null keys pass.
void RequestFields::checkStrings(const json& j, std::initializer_list<const char*> keys) {
    for (const char* key : keys) optString(j, key);
}

}  // namespace brimo::devserver
