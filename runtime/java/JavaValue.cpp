/*
 * Classifies what a JavaValue holds, for null checks and for the error thrown when a conversion
 * does not fit.
 */
#include "runtime/java/JavaValue.h"

#include "runtime/java/JavaObject.h"

namespace rt::java {

bool JavaValue::IsNull() const {
    if (std::holds_alternative<std::monostate>(v_)) return true;
    // Null has two forms, the empty value and an object pointer that is null. An empty string is
    // not null.
    auto* o = std::get_if<JavaObjectPtr>(&v_);
    return o && !*o;
}

std::string JavaValue::KindName() const {
    struct Namer {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(std::int32_t) const { return "int"; }
        std::string operator()(std::int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "String"; }
        std::string operator()(const JavaObjectPtr& o) const { return o ? o->ClassName() : "null"; }
    };
    return std::visit(Namer{}, v_);
}

// Reading a long as an int, for example, reports "expected int, found long", since narrowing is
// not done.
void JavaValue::Mismatch(const char* wanted) const {
    throw JavaException(std::string("java.lang.ClassCastException: expected ") + wanted +
                        ", found " + KindName());
}

}  // namespace rt::java
