#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VexaGames::Utils {

/// Composite formatting as the system's texts are written: "{0}", "{1}", ... take the
/// arguments in order ("{0:F2}" also takes argument 0; the callers format numbers
/// themselves), "{{" and "}}" stand for braces. A placeholder without an argument stays as
/// written instead of failing, so a mismatched localised text still shows.
std::string Format(std::string_view format, const std::vector<std::string>& args);

}  // namespace VexaGames::Utils

namespace VexaGames::Utils {

/// `text` with every occurrence of `from` replaced by `to` (nothing for an empty `from`).
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace VexaGames::Utils
