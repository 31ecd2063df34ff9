#pragma once

#include <any>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace NewLogic::eval {

/// A rule that could not be evaluated: bad syntax, an unknown column, operands of the wrong kind.
class EvalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Evaluates configurable conditions written with C-style logic ("a && !b") over named values.
class EvalUtils {
  public:
    /// Named values, in order. Supported kinds: bool, 64-bit integers (long, long long),
    /// float and double, int, std::string and const char*. Any other kind is logged as an
    /// error and read as a 32-bit integer (empty unless it is a small integer type).
    using Values = std::vector<std::pair<std::string, std::any>>;

    /// The truth of `expression` for one row holding `values` plus the column RAND, a fresh
    /// uniform integer 0 <= RAND < 100 (so "RAND < 30" holds about 30 % of the time).
    ///
    /// "&&" is read as And, "||" as Or and "!" as Not; the rest is the row-expression language
    /// of data tables: Or, And, Not (keywords in any case), = <> < > <= >=, + - * / % and unary
    /// minus, parentheses, numbers, 'strings' ('' inside for a quote), true, false, null and
    /// column names (plain, or in [brackets]; matched ignoring case when not exact). Strings
    /// compare ignoring ASCII case and trailing spaces; a string met by a number is read as a
    /// number; + joins when either side is a string; / always divides as floating point. An
    /// empty value (null) makes comparisons and arithmetic empty, logic is three-valued, and
    /// an empty result is false. Throws EvalError when the rule cannot be evaluated.
    static bool EvalExpression(std::string expression, const Values& values);
};

}  // namespace NewLogic::eval
