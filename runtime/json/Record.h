#pragma once

// JSON records: plain structs whose public fields are the keys, declared once with
//
//     struct GCBase { int code = 0; std::string msg; };
//     BRIMO_RECORD(GCBase, code, msg)
//     struct GCLogin : GCBase { int id = 0; bool hasRedPacket = false; };
//     BRIMO_RECORD_DERIVED(GCLogin, GCBase, id, hasRedPacket)
//
// next to the struct, in its namespace. Writing emits exactly the listed keys in the listed
// order, base fields first; a float goes out as the shortest text that reads back as the same
// float, with the library's ".0" on whole values (0.1f as 0.1, 100.0f as 100.0). Reading:
// - a key that is absent, or null, keeps the field's default;
// - keys the record does not list are ignored;
// - a value of the wrong kind throws rt::JsonError naming the field ("a.b[2].c"); callers at
//   subsystem boundaries catch it (rt::json::Parse does) and log;
// - integers accept any JSON number with an integral value in the field's range (100.0 reads
//   as 100); floating fields accept any number; booleans, strings, arrays and objects must be
//   exactly that.
// Field types: bool, integers, float, double, enums (as their integer), std::string,
// std::vector, std::map<std::string, T>, std::optional (written only when set), nested
// records and rt::json::Json (any value, kept as is).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/json/JsonFwd.h"
#include "runtime/json/JsonText.h"

namespace rt {

/// A JSON value of the wrong kind (or out of range) for the field it was read into.
class JsonError : public std::exception {
  public:
    JsonError(std::string path, std::string problem)
        : path_(std::move(path)), problem_(std::move(problem)) {
        Compose();
    }
    const char* what() const noexcept override { return what_.c_str(); }
    /// Where the value was, as keys and indices from the outermost value: "list[2].name".
    const std::string& Path() const { return path_; }
    const std::string& Problem() const { return problem_; }

    /// Used while the error travels out of nested values.
    void PrependKey(std::string_view key) {
        path_ = std::string(key) + (path_.empty() || path_[0] == '[' ? "" : ".") + path_;
        Compose();
    }
    void PrependIndex(std::size_t index) {
        path_ = "[" + std::to_string(index) + "]" + (path_.empty() || path_[0] == '[' ? "" : ".") +
                path_;
        Compose();
    }

  private:
    void Compose() {
        what_ = (path_.empty() ? "JSON value: " : "JSON field \"" + path_ + "\": ") + problem_;
    }

    std::string path_;
    std::string problem_;
    std::string what_;
};

namespace json {

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

[[noreturn]] inline void WrongKind(const char* expected, const Json& j) {
    throw JsonError({}, std::string("expected ") + expected + ", found " +
                            (j.is_number() ? j.dump() : std::string(j.type_name())));
}

[[noreturn]] inline void OutOfRange(const Json& j) {
    throw JsonError({}, "number " + j.dump() + " is out of range");
}

inline void RequireObject(const Json& j) {
    if (!j.is_object()) WrongKind("an object", j);
}

template <class T>
void ReadInteger(const Json& j, T& out) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (!std::in_range<T>(v)) OutOfRange(j);
        out = static_cast<T>(v);
    } else if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (!std::in_range<T>(v)) OutOfRange(j);
        out = static_cast<T>(v);
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        if (!(std::trunc(d) == d)) WrongKind("an integer", j);
        // 2^63 is exact as a double; anything at or beyond it cannot be an int64.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) OutOfRange(j);
        auto v = static_cast<std::int64_t>(d);
        if (!std::in_range<T>(v)) OutOfRange(j);
        out = static_cast<T>(v);
    } else {
        WrongKind("an integer", j);
    }
}

template <class T>
void ReadFloating(const Json& j, T& out) {
    if (!j.is_number()) WrongKind("a number", j);
    double d = j.get<double>();
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        OutOfRange(j);
    out = static_cast<T>(d);
}

/// A float goes out as the shortest decimal that reads back as the same float (0.1f as 0.1, not
/// 0.10000000149011612); whole values keep the ".0" the library writes for floating numbers.
inline double FloatForJson(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

template <class T>
void Read(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) WrongKind("a boolean", j);
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        ReadInteger(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        ReadFloating(j, out);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> v{};
        ReadInteger(j, v);
        out = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) WrongKind("a string", j);
        out = j.template get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, Json>) {
        out = j;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            Read(j, v);
            out = std::move(v);
        }
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) WrongKind("an array", j);
        T result;
        result.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type v{};
            try {
                Read(j[i], v);
            } catch (JsonError& e) {
                e.PrependIndex(i);
                throw;
            }
            result.push_back(std::move(v));
        }
        out = std::move(result);
    } else if constexpr (IsStringMap<T>::value) {
        RequireObject(j);
        T result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type v{};
            try {
                Read(it.value(), v);
            } catch (JsonError& e) {
                e.PrependKey(it.key());
                throw;
            }
            result.insert_or_assign(it.key(), std::move(v));
        }
        out = std::move(result);
    } else if constexpr (requires { from_json(j, out); }) {
        from_json(j, out);  // a record, found next to its type
    } else {
        j.get_to(out);
    }
}

template <class T>
Json Write(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        return Json(FloatForJson(v));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, Json>) {
        return Json(v);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (IsOptional<T>::value) {
        return v ? Write(*v) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Write<typename T::value_type>(e));
        return a;
    } else if constexpr (IsStringMap<T>::value) {
        Json o = Json::object();
        for (const auto& [k, e] : v) o[k] = Write(e);
        return o;
    } else if constexpr (requires(Json & j) { to_json(j, v); }) {
        Json j;
        to_json(j, v);  // a record, found next to its type
        return j;
    } else {
        return Json(v);
    }
}

template <class T>
void WriteField(Json& j, const char* key, const T& v) {
    if constexpr (IsOptional<T>::value) {
        if (!v) return;
    }
    j[key] = Write(v);
}

template <class T>
void ReadField(const Json& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    try {
        Read(*it, field);
    } catch (JsonError& e) {
        e.PrependKey(key);
        throw;
    }
}

}  // namespace detail

/// The record (or any supported value) as a JSON value.
template <class T>
Json ToJson(const T& value) {
    return detail::Write(value);
}

/// The record as JSON text: compact unless `indent` >= 0. Bytes that are not UTF-8 in strings
/// come out as U+FFFD rather than failing.
template <class T>
std::string ToString(const T& value, int indent = -1) {
    return ToJson(value).dump(indent, ' ', false, Json::error_handler_t::replace);
}

/// Reads a value; throws rt::JsonError when a value has the wrong kind.
template <class T>
T FromJson(const Json& j) {
    T value{};
    detail::Read(j, value);
    return value;
}

/// Parses text into a value; never throws. The error names the malformed text, the depth bound
/// or the field.
template <class T>
Result<T> Parse(std::string_view text) {
    Result<Json> j = ParseText(text);
    if (!j) return {std::nullopt, std::move(j.error)};
    try {
        return {FromJson<T>(*j), {}};
    } catch (const JsonError& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace json
}  // namespace rt

// Field lists expand through __VA_OPT__ recursion: up to 256 fields per record.
#define BRIMO_JSON_PARENS ()
#define BRIMO_JSON_EXPAND(...) \
    BRIMO_JSON_EXPAND4(BRIMO_JSON_EXPAND4(BRIMO_JSON_EXPAND4(BRIMO_JSON_EXPAND4(__VA_ARGS__))))
#define BRIMO_JSON_EXPAND4(...) \
    BRIMO_JSON_EXPAND3(BRIMO_JSON_EXPAND3(BRIMO_JSON_EXPAND3(BRIMO_JSON_EXPAND3(__VA_ARGS__))))
#define BRIMO_JSON_EXPAND3(...) \
    BRIMO_JSON_EXPAND2(BRIMO_JSON_EXPAND2(BRIMO_JSON_EXPAND2(BRIMO_JSON_EXPAND2(__VA_ARGS__))))
#define BRIMO_JSON_EXPAND2(...) \
    BRIMO_JSON_EXPAND1(BRIMO_JSON_EXPAND1(BRIMO_JSON_EXPAND1(BRIMO_JSON_EXPAND1(__VA_ARGS__))))
#define BRIMO_JSON_EXPAND1(...) __VA_ARGS__
#define BRIMO_JSON_FOR_EACH(macro, ...) \
    __VA_OPT__(BRIMO_JSON_EXPAND(BRIMO_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define BRIMO_JSON_FOR_EACH_STEP(macro, field, ...) \
    macro(field) __VA_OPT__(BRIMO_JSON_FOR_EACH_AGAIN BRIMO_JSON_PARENS(macro, __VA_ARGS__))
#define BRIMO_JSON_FOR_EACH_AGAIN() BRIMO_JSON_FOR_EACH_STEP

#define BRIMO_JSON_WRITE_FIELD(field) \
    ::rt::json::detail::WriteField(brimo_j, #field, brimo_t.field);
#define BRIMO_JSON_READ_FIELD(field) ::rt::json::detail::ReadField(brimo_j, #field, brimo_t.field);

/// Declares the JSON form of record `Type` with its fields in wire order.
#define BRIMO_RECORD(Type, ...)                                                     \
    inline void to_json(::nlohmann::ordered_json& brimo_j, const Type& brimo_t) {   \
        brimo_j = ::nlohmann::ordered_json::object();                               \
        BRIMO_JSON_FOR_EACH(BRIMO_JSON_WRITE_FIELD, __VA_ARGS__)                    \
        (void)brimo_t;                                                              \
    }                                                                               \
    inline void from_json(const ::nlohmann::ordered_json& brimo_j, Type& brimo_t) { \
        ::rt::json::detail::RequireObject(brimo_j);                                 \
        BRIMO_JSON_FOR_EACH(BRIMO_JSON_READ_FIELD, __VA_ARGS__)                     \
        (void)brimo_t;                                                              \
    }

/// Like BRIMO_RECORD for a record derived from record `Base`: the base's keys come first.
#define BRIMO_RECORD_DERIVED(Type, Base, ...)                                       \
    inline void to_json(::nlohmann::ordered_json& brimo_j, const Type& brimo_t) {   \
        to_json(brimo_j, static_cast<const Base&>(brimo_t));                        \
        BRIMO_JSON_FOR_EACH(BRIMO_JSON_WRITE_FIELD, __VA_ARGS__)                    \
    }                                                                               \
    inline void from_json(const ::nlohmann::ordered_json& brimo_j, Type& brimo_t) { \
        from_json(brimo_j, static_cast<Base&>(brimo_t));                            \
        BRIMO_JSON_FOR_EACH(BRIMO_JSON_READ_FIELD, __VA_ARGS__)                     \
    }
