#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace rt::java {

class JavaObject;
using JavaObjectPtr = std::shared_ptr<JavaObject>;

/// A failure on the Java side or in the bridge itself: a class or method that is not there
/// (a phone without the plug-in), a Java exception, or a value of the wrong kind. Callers
/// that guard a call catch this and fall back.
class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A boxed argument or result of a Java call: null, boolean, int, long, float, double,
/// String or an object (an instance, a class, or an interface proxy).
class JavaValue {
  public:
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double,
                                 std::string, JavaObjectPtr>;

    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    JavaValue(bool v) : v_(v) {}
    JavaValue(std::int32_t v) : v_(v) {}
    JavaValue(std::int64_t v) : v_(v) {}
    JavaValue(float v) : v_(v) {}
    JavaValue(double v) : v_(v) {}
    JavaValue(std::string v) : v_(std::move(v)) {}
    JavaValue(const char* v) : v_(std::string(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<JavaObject, T>>>
    JavaValue(std::shared_ptr<T> object) : v_(JavaObjectPtr(std::move(object))) {}

    bool IsNull() const;
    /// The kind as Java names it ("null", "boolean", "int", "long", "float", "double",
    /// "String", or the object's class name).
    std::string KindName() const;

    /// The value as T. Widening as Java allows (int to long, float to double); a null String
    /// reads as "" and a null object as null. Anything else throws JavaException.
    template <class T>
    T As() const;

    const Storage& storage() const { return v_; }

  private:
    [[noreturn]] void Mismatch(const char* wanted) const;

    Storage v_;
};

using JavaArgs = std::vector<JavaValue>;

template <class T>
T JavaValue::As() const {
    if constexpr (std::is_same_v<T, void>) {
        return;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&v_)) return *b;
        Mismatch("boolean");
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (auto* i = std::get_if<std::int32_t>(&v_)) return *i;
        Mismatch("int");
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (auto* l = std::get_if<std::int64_t>(&v_)) return *l;
        if (auto* i = std::get_if<std::int32_t>(&v_)) return *i;
        Mismatch("long");
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto* f = std::get_if<float>(&v_)) return *f;
        Mismatch("float");
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto* d = std::get_if<double>(&v_)) return *d;
        if (auto* f = std::get_if<float>(&v_)) return *f;
        Mismatch("double");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&v_)) return *s;
        if (IsNull()) return {};
        Mismatch("String");
    } else if constexpr (std::is_same_v<T, JavaObjectPtr>) {
        if (auto* o = std::get_if<JavaObjectPtr>(&v_)) return *o;
        if (IsNull()) return nullptr;
        Mismatch("an object");
    } else {
        static_assert(!sizeof(T*), "not a Java value type");
    }
}

}  // namespace rt::java
