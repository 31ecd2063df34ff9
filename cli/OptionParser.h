#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brimo::cli {

/// One option of a program's command line.
struct Option {
    enum class Kind {
        Flag,    ///< no value
        Value,   ///< one value: "--name VALUE" or "--name=VALUE"
        Values,  ///< a value and the words after it, up to the next option
    };
    std::string name;  ///< long name without the dashes ("data-dir")
    char letter = 0;   ///< a one-letter form ('h' for -h), or 0
    Kind kind = Kind::Flag;
    /// Takes each value ("" for a flag); a non-empty answer is the problem with it.
    std::function<std::string(const std::string& value)> take;
};

struct Parsed {
    std::string error;                  ///< the first problem, "" when none
    std::vector<std::string> operands;  ///< the words that belong to no option, in order
};

/// Reads `args` (without the program's name) with getopt_long, in order. Options are named
/// in full (an abbreviation is an unknown option), a value may not be empty, and "--"
/// ends the options. Stops at the first problem.
Parsed Parse(const std::vector<std::string>& args, const std::vector<Option>& options);

/// The one line a program prints for a usage error: "PROGRAM: PROBLEM (see PROGRAM --help)".
std::string UsageError(const std::string& program, const std::string& problem);

/// "PROGRAM VERSION", what --version prints.
std::string VersionLine(const std::string& program);

}  // namespace brimo::cli
