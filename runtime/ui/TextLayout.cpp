/*
 * Lays out styled runs in stages: flatten them into one item per character, split the items into
 * lines, measure each line, then place glyphs from the top line down. The work is done in screen
 * pixels, and results are divided by the pixel scale on the way out to canvas units. Items name
 * fonts by index into out.fonts, which also keeps those fonts alive for the caller. Lines are
 * index ranges over the items, so the item list must not change once breaking has begun.
 */
#include "runtime/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "runtime/ui/Font.h"
#include "runtime/ui/Utf8.h"

namespace rt {
namespace {

// glyph is null only for '\n', which no line's range includes, so placement can dereference it.
// The pointer is held while more glyphs are fetched and relies on GetGlyph's references staying
// valid.
struct Item {
    char32_t cp;
    int run;
    int font;
    float advance;  // pixels
    float kern;     // pixels, before this item
    const Font::Glyph* glyph;
};

struct Line {
    std::size_t begin, end;  // items, end exclusive, without the '\n'
    int fallbackFont;        // for the height of an empty line
};

// U+3000 is the full-width space of Chinese and Japanese text. The no-break space is not listed,
// so it counts as part of a word.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation stays with the character before it.
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。！？、；：）》」』”’,.!?;:)]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Needs i >= 1, as it reads the item before. In "ab cd" a line may start at c but not at the
// space, so spaces stay at the end of the earlier line.
bool CanBreakBefore(const std::vector<Item>& items, std::size_t i) {
    const char32_t cur = items[i].cp, prev = items[i - 1].cp;
    if (IsSpace(cur) || NoBreakBefore(cur)) return false;
    return IsSpace(prev) || IsCjk(cur) || IsCjk(prev);
}

}  // namespace

TextLayout LayoutText(const std::vector<RichTextRun>& runs, const TextSettings& s) {
    TextLayout out;
    const float scale = s.pixelScale > 0 ? s.pixelScale : 1;
    std::map<int, int> fontIndex;
    auto fontFor = [&](int size, bool bold, bool italic) -> int {
        // Clamped before the conversion: <size=536870912> must not overflow the key below.
        const float want = static_cast<float>(size) * scale;
        const int px = !(want > 1) ? 1
                       : want >= static_cast<float>(Font::kMaxPixelSize)
                           ? Font::kMaxPixelSize
                           : static_cast<int>(std::lround(want));
        // The two low bits hold the style: 20 pixels bold gives 82, bold italic 83. A font that
        // fails to load is remembered as -1 and not requested again.
        const int key = px * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
        if (auto it = fontIndex.find(key); it != fontIndex.end()) return it->second;
        auto font = Font::Get(px, bold, italic);
        if (!font) return fontIndex[key] = -1;
        out.fonts.push_back(std::move(font));
        return fontIndex[key] = static_cast<int>(out.fonts.size()) - 1;
    };
    const int baseFont = fontFor(s.fontSize, s.bold, s.italic);

    std::vector<Item> items;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RichTextRun& run = runs[r];
        const int f = fontFor(run.size, run.bold, run.italic);
        if (f < 0) continue;
        Font& font = *out.fonts[f];
        for (std::size_t pos = 0; pos < run.text.size();) {
            const char32_t cp = utf8::Next(run.text, pos);
            // Dropping '\r' makes "\r\n" a single line break.
            if (cp == U'\r') continue;
            Item it{cp, static_cast<int>(r), f, 0, 0, nullptr};
            if (cp != U'\n') {
                it.glyph = &font.GetGlyph(cp);
                it.advance = it.glyph->advance;
                // Kerning is only looked up between neighbours in the same font, and it is ignored
                // later for an item that starts a line.
                if (!items.empty() && items.back().font == f && items.back().cp != U'\n')
                    it.kern = font.Kerning(items.back().cp, cp);
            }
            items.push_back(it);
        }
    }

    // Break into lines.
    const float maxWidth = s.size.x * scale + 0.5f;
    std::vector<Line> lines;
    std::size_t lineStart = 0, lastBreak = 0;
    float pen = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.cp == U'\n') {
            lines.push_back({lineStart, i, it.font});
            lineStart = i + 1;
            pen = 0;
            // Zero means no break point yet, since only values above lineStart are accepted.
            lastBreak = 0;
            continue;
        }
        if (i > lineStart && CanBreakBefore(items, i)) lastBreak = i;
        const float w = (i > lineStart ? it.kern : 0) + it.advance;
        // Spaces may hang over the edge without wrapping. Requiring i > lineStart gives every
        // wrapped line at least one item, so a glyph wider than the rect cannot stall the loop.
        if (s.wrap && i > lineStart && !IsSpace(it.cp) && pen + w > maxWidth) {
            // With 10-pixel characters, no kerning and 45 pixels of width, "ab cde" overflows at d
            // (50 > 45.5). The break goes before c, pen is rebuilt to 10 for c, and d is tried
            // again.
            const std::size_t brk = lastBreak > lineStart ? lastBreak : i;
            lines.push_back({lineStart, brk, it.font});
            lineStart = brk;
            while (lineStart < i && IsSpace(items[lineStart].cp)) ++lineStart;
            pen = 0;
            lastBreak = 0;
            for (std::size_t k = lineStart; k < i; ++k) {
                pen += (k > lineStart ? items[k].kern : 0) + items[k].advance;
                if (k > lineStart && CanBreakBefore(items, k)) lastBreak = k;
            }
            --i;  // place this item again on the new line
            continue;
        }
        pen += w;
    }
    // Adds the last line even when it is empty, so empty text has one line and text ending in '\n'
    // gets a blank line for the caret.
    lines.push_back({lineStart, items.size(), items.empty() ? baseFont : items.back().font});

    // Measure lines (pixels).
    struct Metrics {
        float width, ascent, descent, height;
    };
    std::vector<Metrics> metrics;
    for (const Line& line : lines) {
        Metrics m{0, 0, 0, 0};
        float skip = 0, x = 0, inked = 0;
        // The largest ascent, descent and skip among a line's fonts win, so mixed sizes share one
        // baseline.
        auto take = [&](int f) {
            if (f < 0) return;
            const Font& font = *out.fonts[f];
            m.ascent = std::max(m.ascent, font.ascent());
            m.descent = std::max(m.descent, font.descent());
            skip = std::max(skip, font.lineSkip());
        };
        for (std::size_t k = line.begin; k < line.end; ++k) {
            take(items[k].font);
            x += (k > line.begin ? items[k].kern : 0) + items[k].advance;
            if (!IsSpace(items[k].cp)) inked = x;  // trailing spaces do not count
        }
        if (line.begin == line.end) take(line.fallbackFont >= 0 ? line.fallbackFont : baseFont);
        m.width = inked;
        m.height = skip * s.lineSpacing;
        metrics.push_back(m);
    }

    std::size_t shown = lines.size();
    float total = 0, shownHeight = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        total += metrics[k].height;
        // Three 20-pixel lines in a 45-pixel rect total 20, 40, 60; the third exceeds 45.5, so
        // shown becomes 2 and shownHeight stays 40, while the reported height is 60. Comparing
        // shown with lines.size() keeps the first cut.
        if (s.truncate && k > 0 && shown == lines.size() && total > s.size.y * scale + 0.5f)
            shown = k;
        if (k < shown) shownHeight = total;
        out.width = std::max(out.width, metrics[k].width / scale);
    }
    out.height = total / scale;
    out.lineCount = static_cast<int>(lines.size());

    // Place glyphs; positions are kept on whole pixels of the rect so glyphs stay crisp.
    const Vec2 frac = AnchorFraction(s.alignment);
    // For 40 shown pixels in a rect of 100, top is 100 for upper, 70 for middle and 40 for lower
    // anchors.
    float top = std::round(shownHeight + (s.size.y * scale - shownHeight) * frac.y);
    for (std::size_t k = 0; k < shown; ++k) {
        const Line& line = lines[k];
        const Metrics& m = metrics[k];
        const float baseline = top - std::round(m.ascent);
        float x = std::round((s.size.x * scale - m.width) * frac.x);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            if (i > line.begin) x += it.kern;
            const Font::Glyph& g = *it.glyph;
            // A negative page means there is nothing to draw, as for a space, but the advance
            // below still moves the pen.
            if (g.page >= 0) {
                LaidGlyph lg;
                lg.min = Vec2{x + g.left, baseline + g.top - g.height} / scale;
                lg.max = Vec2{x + g.left + g.width, baseline + g.top} / scale;
                lg.font = it.font;
                lg.page = g.page;
                lg.source = g.source;
                lg.run = it.run;
                lg.colored = g.colored;
                out.glyphs.push_back(lg);
            }
            x += it.advance;
        }
        // Taken from the last shown line, so truncated text has its caret after the visible part.
        // x includes trailing spaces, unlike the width used for alignment.
        if (k + 1 == shown) {
            out.caret = Vec2{x, baseline - m.descent} / scale;
            out.caretHeight = (m.ascent + m.descent) / scale;
        }
        top -= m.height;
    }
    return out;
}

}  // namespace rt
