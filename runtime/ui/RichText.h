#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

namespace rt {

/// A stretch of text drawn in one style.
struct RichTextRun {
    std::string text;
    int size = 0;
    /// Set inside <color=…>; otherwise the run takes the graphic's colour.
    std::optional<Color> color;
    bool bold = false;
    bool italic = false;
    bool operator==(const RichTextRun&) const = default;
};

/// Splits marked-up text into styled runs. Understood tags: <b>, <i>, <size=N>,
/// <color=#RRGGBB>, <color=#RRGGBBAA> and <color=name> (the usual colour names), each closed
/// by its end tag and nested freely. A tag counts only when its pair is present and properly
/// nested; an unknown tag, a malformed value, an unclosed tag or a stray end tag shows as
/// literal text. Adjacent runs of one style are merged; the result is empty for empty text.
std::vector<RichTextRun> ParseRichText(std::string_view text, int baseSize, bool bold = false);
/// The same text as one run, markup included (for labels with rich text off).
std::vector<RichTextRun> PlainTextRuns(std::string_view text, int baseSize, bool bold = false);

/// "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", …) as a colour.
std::optional<Color> ParseRichTextColor(std::string_view value);

}  // namespace rt
