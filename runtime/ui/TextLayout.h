#pragma once

#include <memory>
#include <vector>

#include "runtime/render/Rect.h"
#include "runtime/ui/Alignment.h"
#include "runtime/ui/RichText.h"

namespace rt {

class Font;

/// How a text is laid out in its rect. Lengths are canvas units; pixelScale is screen
/// pixels per canvas unit, the size glyphs are rasterised at.
struct TextSettings {
    Vec2 size;  ///< the rect's width and height
    Alignment alignment = Alignment::TopLeft;
    bool wrap = true;       ///< break lines to the width
    bool truncate = false;  ///< drop lines below the rect (the first line always stays)
    float lineSpacing = 1;  ///< multiplies the font's line height
    float pixelScale = 1;
    /// Size and style of the text outside any tag: the height of empty lines and the caret.
    int fontSize = 14;
    bool bold = false, italic = false;
};

/// One drawn glyph: its quad in the rect's space (origin at the rect's bottom-left, y up)
/// and where its pixels are.
struct LaidGlyph {
    Vec2 min, max;
    int font = 0;  ///< index into TextLayout::fonts
    int page = 0;  ///< page of that font's atlas
    Rect source;   ///< in page pixels, (x, y) = top left
    int run = 0;   ///< the rich-text run it belongs to
    bool colored = false;  ///< drawn in its own colours (see Font::Glyph::colored)
};

/// The laid-out text.
struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    std::vector<std::shared_ptr<Font>> fonts;
    float width = 0;   ///< widest line
    float height = 0;  ///< all lines, drawn or not
    int lineCount = 0;
    /// Where a caret after the last character goes: the bottom of its line box and height.
    Vec2 caret;
    float caretHeight = 0;
};

/// Lays runs out: explicit '\n' breaks, wrapping at spaces and between Chinese characters
/// (a word longer than the line breaks anywhere), lines aligned per settings. Runs whose font
/// is missing contribute nothing.
TextLayout LayoutText(const std::vector<RichTextRun>& runs, const TextSettings& settings);

}  // namespace rt
