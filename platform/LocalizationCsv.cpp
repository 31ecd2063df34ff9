#include "platform/LocalizationCsv.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

#include "runtime/assets/Assets.h"
#include "runtime/log/Log.h"

namespace vexa {
namespace {

constexpr const char* kFieldPattern =
    R"~((((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?))~";

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

const pcre2_code* FieldExpression() {
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // The expression names three alternatives "x"; .NET allows that, PCRE2 needs DUPNAMES.
        pcre2_code* c =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kFieldPattern), PCRE2_ZERO_TERMINATED,
                          PCRE2_DUPNAMES, &error, &offset, nullptr);
        if (!c) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(error, message, sizeof message);
            throw std::logic_error(std::string("localisation CSV expression: ") +
                                   reinterpret_cast<const char*>(message));
        }
        return std::unique_ptr<pcre2_code, CodeDeleter>(c);
    }();
    return code.get();
}

}  // namespace

std::vector<std::string> LocalizationCsv::SplitLine(std::string_view line) {
    const pcre2_code* code = FieldExpression();
    std::unique_ptr<pcre2_match_data, MatchDeleter> match(
        pcre2_match_data_create_from_pattern(code, nullptr));
    auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    std::vector<std::string> fields;
    PCRE2_SIZE start = 0;
    while (start <= line.size()) {
        int rc = pcre2_match(code, subject, line.size(), start, 0, match.get(), nullptr);
        if (rc < 0) break;  // PCRE2_ERROR_NOMATCH: no more fields
        PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
        // With duplicate names the first set group of the name is the one that matched.
        PCRE2_SIZE length = 0;
        if (pcre2_substring_length_byname(match.get(), reinterpret_cast<PCRE2_SPTR>("x"),
                                          &length) == 0) {
            PCRE2_SIZE size = length + 1;
            std::string buffer(size, '\0');
            pcre2_substring_copy_byname(match.get(), reinterpret_cast<PCRE2_SPTR>("x"),
                                        reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &size);
            buffer.resize(size);
            fields.push_back(std::move(buffer));
        }
        PCRE2_SIZE end = ovector[1];
        start = end > ovector[0] ? end : end + 1;  // an empty match moves on by one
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
