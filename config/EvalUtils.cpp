/*
 * Decides whether a textual condition holds for a set of named values. EvalExpression rewrites the
 * C-style operators as keywords, turns the values into one row of typed columns, adds a random
 * column and hands text and row to RowExpression. That class is a recursive descent parser that
 * computes while it reads: each grammar level calls the next tighter one and combines the results
 * at once, so no tree is built and both sides of every operator are evaluated. Null travels
 * through as an empty Value and becomes false only at the end, while errors leave as EvalError.
 */
#include "config/EvalUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <variant>

#include "runtime/core/Random.h"
#include "runtime/log/Log.h"

namespace NewLogic::eval {

namespace {

using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

enum class ColumnType { Boolean, Int32, Int64, Double, String };

// Integer columns hold their number as std::int64_t even when the type is Int32, so the evaluator
// has a single integer kind to deal with.
struct Column {
    std::string name;
    ColumnType type;
    Value value;
};

bool IsNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}
bool IsNumber(const Value& v) {
    return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v);
}
// The value must already be a number, or std::get throws. Integers beyond 2^53 may be rounded.
double AsDouble(const Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return std::get<double>(v);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative char values,
// which bytes above 127 can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, so that text must outlive the result. Only spaces are
// dropped, not tabs or line breaks.
std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// std::to_chars writes the shortest text that reads back as the same double, independent of the
// locale: 0.5 gives "0.5" and 3.0 gives "3". That never exceeds 24 characters, so the buffer is
// large enough.
std::string DoubleText(double d) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
    return std::string(buf, end);
}

// The case numbers are the positions of the alternatives in Value; reordering the variant means
// changing this switch and the one in Text.
const char* KindName(const Value& v) {
    switch (v.index()) {
        case 0:
            return "null";
        case 1:
            return "Boolean";
        case 2:
            return "Int64";
        case 3:
            return "Double";
        default:
            return "String";
    }
}

// A string met by a number is read as a number, as data tables do.
Value ToNumber(const Value& v) {
    if (IsNumber(v)) return v;
    if (auto* s = std::get_if<std::string>(&v)) {
        std::string_view t = TrimEnd(*s);
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        // The integer reading comes first to keep whole numbers exact. It must use up the whole
        // text: " 12 " gives the integer 12, whereas "1.5" stops at the point and goes on to the
        // double reading, as does an integer too large for 64 bits. Blank text fails both and
        // throws.
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return i;
        double d = 0;
        auto [q, ec2] = std::from_chars(t.data(), t.data() + t.size(), d);
        if (ec2 == std::errc() && q == t.data() + t.size() && !t.empty()) return d;
        throw EvalError("cannot read '" + *s + "' as a number");
    }
    throw EvalError(std::string("a ") + KindName(v) + " is not a number");
}

// An empty optional stands for null, the third logic value. Strings count only when they spell
// true or false, and numbers are refused, so "1 And true" throws. The op argument serves only the
// error message.
std::optional<bool> ToBool(const Value& v, const char* op) {
    if (IsNull(v)) return std::nullopt;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* s = std::get_if<std::string>(&v)) {
        std::string t = Lower(TrimEnd(*s));
        if (t == "true") return true;
        if (t == "false") return false;
    }
    throw EvalError(std::string("cannot perform '") + op + "' on a " + KindName(v));
}

// -1, 0, 1.
int Compare(const Value& a, const Value& b) {
    if (auto* sa = std::get_if<std::string>(&a))
        if (auto* sb = std::get_if<std::string>(&b)) {
            std::string x = Lower(TrimEnd(*sa)), y = Lower(TrimEnd(*sb));
            return x < y ? -1 : (x == y ? 0 : 1);
        }
    // A Boolean meets only another Boolean or the words true and false; a number on the other side
    // throws. With nulls ruled out by the caller, both optionals hold a value. False sorts before
    // true.
    if (std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b)) {
        auto x = ToBool(a, "compare"), y = ToBool(b, "compare");
        return *x == *y ? 0 : (!*x ? -1 : 1);
    }
    Value x = ToNumber(a), y = ToNumber(b);
    // Two integers are compared without going through double, which would make neighbours beyond
    // 2^53 look equal.
    if (std::holds_alternative<std::int64_t>(x) && std::holds_alternative<std::int64_t>(y)) {
        auto i = std::get<std::int64_t>(x), j = std::get<std::int64_t>(y);
        return i < j ? -1 : (i == j ? 0 : 1);
    }
    double dx = AsDouble(x), dy = AsDouble(y);
    return dx < dy ? -1 : (dx == dy ? 0 : 1);
}

// Parentheses (three steps each), Not and unary signs nested deeper are refused: each step
// recurses.
constexpr int kMaxNesting = 200;

// Reads one rewritten expression against one row, evaluating as it parses.
class RowExpression {
  public:
    // Only a view and a reference are kept, so the text and the row must both outlive this object.
    RowExpression(std::string_view text, const std::vector<Column>& row) : s_(text), row_(row) {}

    // Good for one call, because pos_ is not rewound. Text left after a complete expression is an
    // error: "1 2" stops at the 2.
    Value Evaluate() {
        Value v = Or();
        Skip();
        if (pos_ < s_.size()) Fail("unexpected '" + std::string(s_.substr(pos_, 1)) + "'");
        return v;
    }

  private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw EvalError("syntax error at " + std::to_string(pos_) + ": " + why);
    }

    // Held while a rule that may recurse runs.
    struct Nested {
        // Each pair of parentheses passes Primary, Not and Unary, and the innermost operand adds
        // two more steps, so 66 nested pairs reach 3 * 66 + 2 = 200 and a 67th is refused.
        explicit Nested(RowExpression& e) : e(e) {
            if (++e.depth_ > kMaxNesting)
                e.Fail("the expression is nested too deeply");
        }
        // Leaving the rule gives the level back, so the limit applies to depth and not to the
        // length of the expression.
        ~Nested() { --e.depth_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        RowExpression& e;
    };

    void Skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    static bool IdentStart(char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    static bool IdentPart(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }
    // A keyword in any case, not followed by a name character.
    bool Keyword(std::string_view word) {
        // The word must be passed in lower case. On a mismatch only white space has been consumed,
        // so the caller can go on to try something else.
        Skip();
        if (s_.size() - pos_ < word.size()) return false;
        if (Lower(s_.substr(pos_, word.size())) != word) return false;
        // Keeps a name such as "order" from being read as the keyword "or" followed by "der".
        if (pos_ + word.size() < s_.size() && IdentPart(s_[pos_ + word.size()])) return false;
        pos_ += word.size();
        return true;
    }
    bool Symbol(std::string_view sym) {
        Skip();
        if (s_.substr(pos_, sym.size()) != sym) return false;
        pos_ += sym.size();
        return true;
    }

    // The loosest level. A lone operand passes through unconverted, so "5" stays a number; only an
    // actual Or demands truth values.
    Value Or() {
        Value left = And();
        while (Keyword("or")) {
            // The right side is read even when the left is already true, since reading is what
            // moves pos_ on. An unknown column there therefore still throws.
            Value right = And();
            auto a = ToBool(left, "Or"), b = ToBool(right, "Or");
            // One true side settles the result even if the other is null: null Or true is true,
            // but null Or false stays null.
            if ((a && *a) || (b && *b))
                left = true;
            else if (!a || !b)
                left = std::monostate{};
            else
                left = false;
        }
        return left;
    }

    Value And() {
        Value left = Not();
        while (Keyword("and")) {
            Value right = Not();
            auto a = ToBool(left, "And"), b = ToBool(right, "And");
            // The mirror image of Or: one false side decides, so null And false is false, while
            // null And true stays null.
            if ((a && !*a) || (b && !*b))
                left = false;
            else if (!a || !b)
                left = std::monostate{};
            else
                left = true;
        }
        return left;
    }

    // Sits above Relation, so "Not a = 1" means Not (a = 1). Calling itself allows "Not Not a",
    // and Not null stays null.
    Value Not() {
        Nested nested(*this);
        if (Keyword("not")) {
            auto v = ToBool(Not(), "Not");
            return v ? Value(!*v) : Value();
        }
        return Relation();
    }

    // Takes at most one comparison. In "1 < 2 < 3" the second sign is left unread, and Evaluate
    // reports it as unexpected.
    Value Relation() {
        Value left = Sum();
        // Longer operators first, so "<=" is not read as "<".
        static constexpr std::string_view kOps[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (std::string_view op : kOps) {
            if (!Symbol(op)) continue;
            Value right = Sum();
            // Must come after the right side is read and before Compare, which cannot handle null.
            if (IsNull(left) || IsNull(right)) return std::monostate{};
            int c = Compare(left, right);
            if (op == "<>") return c != 0;
            if (op == "<=") return c <= 0;
            if (op == ">=") return c >= 0;
            if (op == "=") return c == 0;
            if (op == "<") return c < 0;
            return c > 0;
        }
        return left;
    }

    // Looping instead of recursing groups from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5. The right
    // operand never touches left, so it does not matter whether the move or the call to Modulo
    // happens first.
    Value Sum() {
        Value left = Modulo();
        for (;;) {
            if (Symbol("+")) {
                left = Arithmetic('+', std::move(left), Modulo());
            } else if (Symbol("-")) {
                left = Arithmetic('-', std::move(left), Modulo());
            } else {
                return left;
            }
        }
    }

    // Unlike in C, % binds looser than * and /: "7 % 2 * 3" is 7 % 6 = 1, not 3.
    Value Modulo() {
        Value left = Product();
        while (Symbol("%")) left = Arithmetic('%', std::move(left), Product());
        return left;
    }

    // Division gives a double even for integers, so 7 / 2 is 3.5 and 6 / 3 * 2 is computed as a
    // double from the first step on.
    Value Product() {
        Value left = Unary();
        for (;;) {
            if (Symbol("*")) {
                left = Arithmetic('*', std::move(left), Unary());
            } else if (Symbol("/")) {
                left = Arithmetic('/', std::move(left), Unary());
            } else {
                return left;
            }
        }
    }

    Value Unary() {
        Nested nested(*this);
        // Negation is 0 minus the operand, so null handling, string conversion and the overflow
        // check come from Arithmetic.
        if (Symbol("-")) return Arithmetic('-', std::int64_t{0}, Unary());
        if (Symbol("+")) return Arithmetic('+', std::int64_t{0}, Unary());
        return Primary();
    }

    // `a` is taken by value so a growing joined string is appended to, not copied per term.
    static Value Arithmetic(char op, Value a, const Value& b) {
        // Null is tested before joining, so null + 'x' is null and not "x".
        if (IsNull(a) || IsNull(b)) return std::monostate{};
        if (op == '+' &&
            (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b))) {
            // Joining comes before the Boolean check, so 'x' + true gives "xTrue". Terms group
            // from the left: 1 + 2 + 'a' is "3a", but 'a' + 1 + 2 is "a12".
            if (auto* joined = std::get_if<std::string>(&a)) return std::move(*joined += Text(b));
            return Text(a) + Text(b);
        }
        if (std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b))
            throw EvalError(std::string("cannot perform '") + op + "' on a Boolean");
        Value x = ToNumber(a), y = ToNumber(b);
        // Integers stay exact here for everything but division; one real operand sends both to the
        // double branch below.
        if (op != '/' && std::holds_alternative<std::int64_t>(x) &&
            std::holds_alternative<std::int64_t>(y)) {
            auto i = std::get<std::int64_t>(x), j = std::get<std::int64_t>(y);
            std::int64_t r = 0;
            bool overflow = false;
            if (op == '+') {
                // Signed overflow is undefined in C++, so the builtins do the sum and report
                // whether it fitted.
                overflow = __builtin_add_overflow(i, j, &r);
            } else if (op == '-') {
                overflow = __builtin_sub_overflow(i, j, &r);
            } else if (op == '*') {
                overflow = __builtin_mul_overflow(i, j, &r);
            } else {
                if (j == 0) throw EvalError("modulo by zero");
                r = j == -1 ? 0 : i % j;  // the smallest value % -1 would trap
            }
            if (overflow)
                throw EvalError(std::string("integer overflow in ") + std::to_string(i) + " " +
                                op + " " + std::to_string(j));
            return r;
        }
        double dx = AsDouble(x), dy = AsDouble(y);
        switch (op) {
            case '+':
                return dx + dy;
            case '-':
                return dx - dy;
            case '*':
                return dx * dy;
            case '/':
                return dx / dy;
            default:
                // As with integers, the result takes the sign of the left operand: -5.5 % 2 is
                // -1.5.
                return std::fmod(dx, dy);
        }
    }

    static std::string Text(const Value& v) {
        switch (v.index()) {
            case 1:
                return std::get<bool>(v) ? "True" : "False";
            case 2:
                return std::to_string(std::get<std::int64_t>(v));
            case 3:
                return DoubleText(std::get<double>(v));
            case 4:
                return std::get<std::string>(v);
            default:
                return {};
        }
    }

    Value Primary() {
        Skip();
        if (pos_ >= s_.size()) Fail("the expression ends too early");
        const char c = s_[pos_];
        if (c == '(') {
            Nested nested(*this);
            ++pos_;
            // Starting again at the loosest level lets parentheses hold any expression, including
            // And and Or.
            Value v = Or();
            if (!Symbol(")")) Fail("')' expected");
            return v;
        }
        if (c == '\'') return StringLiteral();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return NumberLiteral();
        // Brackets take everything up to the first ']' as the name, so spaces are allowed and
        // words are not treated specially: [true] is a column.
        if (c == '[') {
            std::size_t close = s_.find(']', pos_);
            if (close == std::string_view::npos) Fail("']' expected");
            std::string name(s_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return ColumnValue(name);
        }
        if (IdentStart(c)) {
            std::size_t start = pos_;
            while (pos_ < s_.size() && IdentPart(s_[pos_])) ++pos_;
            std::string name(s_.substr(start, pos_ - start));
            std::string word = Lower(name);
            // These words win over columns of the same name, which can then be reached only
            // through brackets.
            if (word == "true") return true;
            if (word == "false") return false;
            if (word == "null") return std::monostate{};
            return ColumnValue(name);
        }
        Fail("unexpected '" + std::string(1, c) + "'");
    }

    Value StringLiteral() {
        std::string out;
        for (++pos_; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == '\'') {
                // Two quotes in a row stand for one and do not end the string: 'it''s' yields
                // it's.
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                    out += '\'';
                    ++pos_;
                    continue;
                }
                ++pos_;
                return out;
            }
            out += s_[pos_];
        }
        Fail("unterminated string");
    }

    // Reads no sign; that is left to Unary. A point or an exponent makes the number a double, so
    // 12 is an integer but 12.0 and 1e3 are not.
    Value NumberLiteral() {
        std::size_t start = pos_;
        bool real = false;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            real = true;
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            real = true;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        }
        std::string_view t = s_.substr(start, pos_ - start);
        if (!real) {
            std::int64_t i = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
            // An integer too large for 64 bits does not fail here but is read again below as a
            // double.
            if (ec == std::errc() && p == t.data() + t.size()) return i;
        }
        double d = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        // Catches a lone point, an exponent without digits such as "1e", and values outside the
        // range of double.
        if (ec != std::errc() || p != t.data() + t.size()) Fail("bad number");
        return d;
    }

    // An exact match anywhere in the row beats one that differs in case. Within each pass the
    // first column wins, so of two equal names the later one is never seen.
    Value ColumnValue(const std::string& name) const {
        for (const Column& col : row_)
            if (col.name == name) return col.value;
        const std::string lower = Lower(name);
        for (const Column& col : row_)
            if (Lower(col.name) == lower) return col.value;
        throw EvalError("Cannot find column [" + name + "].");
    }

    std::string_view s_;
    const std::vector<Column>& row_;
    // Offset of the next unread character; it never passes s_.size(), which the subtraction in
    // Keyword relies on.
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// One pass into a new string: replacing in place moves the tail once per occurrence.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    // Everything before this offset has been copied. The search goes on behind each match, so
    // inserted text is not scanned again; from must not be empty, or the offset would never
    // advance.
    std::size_t done = 0;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, done)) {
        out.append(s, done, at - done).append(to);
        done = at + from.size();
    }
    out.append(s, done, std::string::npos);
    s = std::move(out);
}

// A small integer kind that is none of the listed ones: read as a 32-bit integer.
std::optional<std::int64_t> OtherInteger(const std::any& a) {
    // std::any_cast matches the exact type and converts nothing, so each type needs its own test.
    // An unsigned int may exceed 32 bits signed; MakeColumn checks the range.
    if (auto* v = std::any_cast<short>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned short>(&a)) return *v;
    if (auto* v = std::any_cast<signed char>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned char>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned int>(&a)) return *v;
    return std::nullopt;
}

Column MakeColumn(const std::string& name, const std::any& a) {
    if (auto* v = std::any_cast<bool>(&a)) return {name, ColumnType::Boolean, *v};
    // long and long long are distinct types to std::any even where both have 64 bits, hence the
    // two tests.
    if (auto* v = std::any_cast<long>(&a)) return {name, ColumnType::Int64, std::int64_t{*v}};
    if (auto* v = std::any_cast<long long>(&a))
        return {name, ColumnType::Int64, static_cast<std::int64_t>(*v)};
    // Widening keeps the float's rounding: 0.1f becomes about 0.100000001 and does not equal 0.1
    // in a rule.
    if (auto* v = std::any_cast<float>(&a))
        return {name, ColumnType::Double, static_cast<double>(*v)};
    if (auto* v = std::any_cast<double>(&a)) return {name, ColumnType::Double, *v};
    if (auto* v = std::any_cast<int>(&a)) return {name, ColumnType::Int32, std::int64_t{*v}};
    if (auto* v = std::any_cast<std::string>(&a)) return {name, ColumnType::String, *v};
    if (auto* v = std::any_cast<const char*>(&a))
        return {name, ColumnType::String, std::string(*v ? *v : "")};
    // An unlisted kind does not stop the evaluation. The column still exists, so looking it up
    // works, but it stays null unless a small integer fits: 3000000000u exceeds 2147483647 and
    // remains null.
    rt::Log::Error("EvalExpression GetType Error!");
    Column col{name, ColumnType::Int32, std::monostate{}};
    if (auto i = OtherInteger(a); i && *i >= std::numeric_limits<std::int32_t>::min() &&
                                  *i <= std::numeric_limits<std::int32_t>::max())
        col.value = *i;
    return col;
}

// Used for the log line only; the rule itself sees the value from MakeColumn. The type name
// printed for unknown kinds varies by compiler.
std::string ValueText(const std::any& a) {
    if (auto* v = std::any_cast<bool>(&a)) return *v ? "True" : "False";
    if (auto* v = std::any_cast<long>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<long long>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<float>(&a)) return DoubleText(static_cast<double>(*v));
    if (auto* v = std::any_cast<double>(&a)) return DoubleText(*v);
    if (auto* v = std::any_cast<int>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<std::string>(&a)) return *v;
    if (auto* v = std::any_cast<const char*>(&a)) return *v ? *v : "";
    if (auto i = OtherInteger(a)) return std::to_string(*i);
    return a.has_value() ? a.type().name() : "";
}

}  // namespace

bool EvalUtils::EvalExpression(std::string expression, const Values& values) {
    // "a && !b" becomes "a And Not b". The space in "Not " keeps the keyword apart from the name
    // that follows.
    ReplaceAll(expression, "&&", "And");
    ReplaceAll(expression, "||", "Or");
    ReplaceAll(expression, "!", "Not ");

    std::vector<Column> row;
    row.reserve(values.size() + 1);
    for (const auto& [name, value] : values) {
        rt::Log::Info("key=" + name + ", value=" + ValueText(value));
        row.push_back(MakeColumn(name, value));
    }
    // Drawn once per call, so each RAND in a rule sees the same number: "RAND < 10 || RAND >= 90"
    // holds for 20 of the 100 values. Being last, it gives way to a supplied value also named
    // RAND.
    row.push_back({"RAND", ColumnType::Int32, std::int64_t{rt::Random::Range(0, 100)}});

    Value result = RowExpression(expression, row).Evaluate();
    // Null has to be handled before the last line, which dereferences the optional from ToBool.
    if (IsNull(result)) return false;
    if (auto* b = std::get_if<bool>(&result)) return *b;
    if (IsNumber(result)) return AsDouble(result) != 0;
    // Only strings get this far: 'true' and 'false' are accepted, and other text throws EvalError.
    return *ToBool(result, "RESULT");
}

}  // namespace NewLogic::eval
