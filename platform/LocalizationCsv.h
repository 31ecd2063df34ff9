#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// The string tables' CSV: one entry per line, column 0 the key, column n + 1 the text of
/// language n.
class LocalizationCsv {
  public:
    /// The fields of one line (without its line break), split by the tables' expression:
    /// `(((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?)`. An empty field before a
    /// comma gives "", a quoted field gives its inside (a doubled quote stays doubled), an
    /// unquoted run gives itself. A trailing empty field after the last comma yields nothing.
    static std::vector<std::string> SplitLine(std::string_view line);

    /// Reads a whole table into `into` with the texts of column `language` + 1. Lines end with
    /// "\n" (a trailing "\r" is removed); empty lines are skipped. A repeated key or a line
    /// without that column stops the load: the key is logged as an error and
    /// std::runtime_error is thrown, keeping the entries read so far.
    static void Load(std::string_view text, int language, std::map<std::string, std::string>& into);

    /// Load() of the built-in text asset `table`; a missing asset is logged as an error and
    /// leaves `into` empty.
    static void LoadAsset(std::string_view table, int language,
                          std::map<std::string, std::string>& into);
};

}  // namespace vexa
