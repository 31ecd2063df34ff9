#include "cli/OptionParser.h"

#include <getopt.h>

#include <cstring>
#include <mutex>

#ifndef BRIMO_VERSION
#define BRIMO_VERSION "unknown"
#endif

namespace brimo::cli {

namespace {

// getopt_long keeps its place in globals: one parse at a time.
std::mutex& ParseLock() {
    static std::mutex lock;
    return lock;
}

// What getopt_long returns for a word that belongs to no option, in "-" mode.
constexpr int kOperand = 1;
// Long options are told apart by their index, after the letters' codes.
constexpr int kLongBase = 256;

std::string LetterName(int letter) {
    std::string name = "-";
    name += static_cast<char>(letter);
    return name;
}

}  // namespace

Parsed Parse(const std::vector<std::string>& args, const std::vector<Option>& options) {
    std::lock_guard guard(ParseLock());
    Parsed parsed;
    std::vector<std::string> words{"program"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // "-": words that belong to no option come back in order; ":": a missing value is told
    // apart from an unknown option.
    std::string letters = "-:";
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        const int hasArg = o.kind == Option::Kind::Flag ? no_argument : required_argument;
        table.push_back({o.name.c_str(), hasArg, nullptr, kLongBase + static_cast<int>(i)});
        if (o.letter) {
            letters += o.letter;
            if (hasArg) letters += ':';
        }
    }
    table.push_back({nullptr, 0, nullptr, 0});

    const auto byLetter = [&](int c) -> const Option* {
        for (const Option& o : options)
            if (o.letter == c) return &o;
        return nullptr;
    };
    const Option* collecting = nullptr;  // a Values option that takes the words after it
    opterr = 0;
    optind = 0;  // start afresh (GNU)
    const int argc = static_cast<int>(words.size());
    while (parsed.error.empty()) {
        const int at = optind == 0 ? 1 : optind;
        const int c = getopt_long(argc, argv.data(), letters.c_str(), table.data(), nullptr);
        if (c == -1) break;
        const std::string word = at < argc ? words[at] : "";
        if (c == kOperand) {
            if (collecting)
                parsed.error = collecting->take(optarg);
            else
                parsed.operands.push_back(optarg);
            continue;
        }
        collecting = nullptr;
        const std::string given = word.substr(0, word.find('='));
        if (c == '?') {
            if (optopt >= kLongBase)
                parsed.error = given + " takes no value";
            else if (optopt)
                parsed.error = "unknown option " + LetterName(optopt);
            else
                parsed.error = "unknown option " + given;
            break;
        }
        if (c == ':') {
            parsed.error = (optopt >= kLongBase ? "--" + options[optopt - kLongBase].name
                                                : LetterName(optopt)) +
                           " needs a value";
            break;
        }
        const Option* o = c >= kLongBase ? &options[c - kLongBase] : byLetter(c);
        if (!o) {
            parsed.error = "unknown option " + word;
            break;
        }
        // getopt_long takes any unambiguous abbreviation; ours are named in full.
        if (c >= kLongBase) {
            if (given != "--" + o->name) {
                parsed.error = "unknown option " + given;
                break;
            }
        }
        const std::string value = optarg ? optarg : "";
        if (o->kind != Option::Kind::Flag && value.empty()) {
            parsed.error =
                (c >= kLongBase ? "--" + o->name : LetterName(o->letter)) + " needs a value";
            break;
        }
        if (o->take) parsed.error = o->take(value);
        if (o->kind == Option::Kind::Values) collecting = o;
    }
    // After "--", the rest are words of no option.
    for (int i = optind; parsed.error.empty() && i < argc; ++i) parsed.operands.push_back(words[i]);
    optind = 0;
    return parsed;
}

std::string UsageError(const std::string& program, const std::string& problem) {
    return program + ": " + problem + " (see " + program + " --help)";
}

std::string VersionLine(const std::string& program) {
    return program + " " + BRIMO_VERSION;
}

}  // namespace brimo::cli
