#include "platform/LocalizationCsv.h"

#include <stdexcept>

#include "runtime/assets/Assets.h"
#include "runtime/log/Log.h"

namespace vexa {
namespace {

bool Ends(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// The quoted alternative of the tables' expression, "(?<x>([^"]|"")+)", at line[start] == '"':
// the end of its inside (the closing quote), or npos when it does not match. Greedily the
// inside runs to the first lone quote; a line that ends first backtracks to the last doubled
// quote with something before it, whose first quote then closes the field.
std::size_t QuotedEnd(std::string_view line, std::size_t start) {
    std::size_t pos = start + 1, pieces = 0, lastPair = std::string_view::npos;
    while (pos < line.size()) {
        if (line[pos] != '"') {
            ++pos;
        } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
            if (pieces > 0) lastPair = pos;
            pos += 2;
        } else {
            return pieces > 0 ? pos : std::string_view::npos;
        }
        ++pieces;
    }
    return lastPair;
}

}  // namespace

// Walks the line once with what the expression
// (((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?) matches at each position, tried in
// its order; the regular expression itself rescanned runs of commas (quadratic) and gave up on
// long quoted fields.
std::vector<std::string> LocalizationCsv::SplitLine(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (Ends(line[pos])) {  // an empty field; a comma is taken with it, a line break is not
            fields.emplace_back();
            ++pos;
            continue;
        }
        std::size_t end = pos;
        if (line[pos] == '"') {
            if (std::size_t close = QuotedEnd(line, pos); close != std::string_view::npos) {
                fields.emplace_back(line.substr(pos + 1, close - pos - 1));
                pos = close + 1;
                if (pos < line.size() && line[pos] == ',') ++pos;
                continue;
            }
        }
        while (end < line.size() && !Ends(line[end])) ++end;
        fields.emplace_back(line.substr(pos, end - pos));
        pos = end;
        if (pos < line.size() && line[pos] == ',') ++pos;
    }
    return fields;
}

void LocalizationCsv::Load(std::string_view text, int language,
                           std::map<std::string, std::string>& into) {
    std::size_t column = static_cast<std::size_t>(language) + 1;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::vector<std::string> fields = SplitLine(line);
        std::string key = fields.empty() ? std::string() : fields[0];
        if (fields.size() <= column || into.count(key)) {
            rt::Log::Error(key);
            throw std::runtime_error(into.count(key) ? "localisation key \"" + key + "\" repeats"
                                                     : "localisation key \"" + key +
                                                           "\" has no text for column " +
                                                           std::to_string(column));
        }
        into.emplace(std::move(key), fields[column]);
    }
}

void LocalizationCsv::LoadAsset(std::string_view table, int language,
                                std::map<std::string, std::string>& into) {
    auto text = rt::Assets::LoadText(table);
    if (!text) {
        // Appended, not "+": GCC 12 warns falsely about operator+ on a temporary here.
        std::string message = "string table ";
        message.append(table).append(" not found");
        rt::Log::Error(message);
        return;
    }
    Load(*text, language, into);
}

}  // namespace vexa
