#include "runtime/ui/RichText.h"

#include <charconv>
#include <utility>

namespace rt {
namespace {

enum class TagKind { Bold, Italic, Size, Color };

struct Token {
    bool isTag = false;
    bool closing = false;
    bool matched = false;
    TagKind kind = TagKind::Bold;
    int size = 0;
    Color color;
    std::string_view source;
};

std::optional<TagKind> KindOf(std::string_view name) {
    if (name == "b") return TagKind::Bold;
    if (name == "i") return TagKind::Italic;
    if (name == "size") return TagKind::Size;
    if (name == "color") return TagKind::Color;
    return std::nullopt;
}

// The longest tag name; an '=' further in belongs to no tag.
constexpr std::size_t kLongestName = 5;

// Reads the tag that starts at text[pos] == '<' and ends at `close` (the next '>', or npos);
// a token with isTag false when it is none. Looks at no more than a few bytes of a body that
// is not a tag, so text full of '<' stays linear.
Token ReadTag(std::string_view text, std::size_t pos, std::size_t close, std::size_t& end) {
    Token t;
    if (close == std::string_view::npos) return t;
    std::string_view body = text.substr(pos + 1, close - pos - 1);
    if (!body.empty() && body[0] == '/') {
        t.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    if (auto eq = body.substr(0, kLongestName + 1).find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
    }
    auto kind = KindOf(name);
    if (!kind) return t;
    const bool takesValue = *kind == TagKind::Size || *kind == TagKind::Color;
    if (t.closing || !takesValue) {
        if (name.size() != body.size()) return t;  // "</b=1>", "<b=1>"
    } else if (*kind == TagKind::Size) {
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), t.size);
        if (ec != std::errc() || p != value.data() + value.size() || t.size <= 0) return t;
    } else {
        auto c = ParseRichTextColor(value);
        if (!c) return t;
        t.color = *c;
    }
    t.isTag = true;
    t.kind = *kind;
    t.source = text.substr(pos, close - pos + 1);
    end = close + 1;
    return t;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t literalStart = 0, pos = 0;
    auto flush = [&](std::size_t upTo) {
        if (upTo <= literalStart) return;
        Token literal;
        literal.source = text.substr(literalStart, upTo - literalStart);
        tokens.push_back(literal);
    };
    std::size_t close = 0;  // the first '>' at or after pos + 1, found once per stretch
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        if (close != std::string_view::npos && close <= pos) close = text.find('>', pos + 1);
        std::size_t end = 0;
        Token t = ReadTag(text, pos, close, end);
        if (!t.isTag) {
            ++pos;
            continue;
        }
        flush(pos);
        tokens.push_back(t);
        pos = literalStart = end;
    }
    flush(text.size());
    return tokens;
}

// Pairs opening and closing tags; a close pops back to its opener, and whatever it skips
// over stays unpaired (so nesting of the pairs that count is always proper). Each kind keeps
// the depths of its own openers, so a close finds its opener without scanning the others.
void MatchPairs(std::vector<Token>& tokens) {
    std::vector<std::size_t> open;          // tokens of the open tags, innermost last
    std::vector<std::size_t> byKind[4];     // depths in `open` of each kind's tags, ascending
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!t.isTag) continue;
        auto& mine = byKind[static_cast<int>(t.kind)];
        if (!t.closing) {
            mine.push_back(open.size());
            open.push_back(i);
            continue;
        }
        if (mine.empty()) continue;
        const std::size_t depth = mine.back();
        tokens[open[depth]].matched = t.matched = true;
        open.resize(depth);
        for (auto& kind : byKind)
            while (!kind.empty() && kind.back() >= depth) kind.pop_back();
    }
}

struct Style {
    int size;
    std::optional<Color> color;
    bool bold, italic;
};

void Emit(std::vector<RichTextRun>& runs, const Style& s, std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty()) {
        RichTextRun& last = runs.back();
        if (last.size == s.size && last.color == s.color && last.bold == s.bold &&
            last.italic == s.italic) {
            last.text += text;
            return;
        }
    }
    runs.push_back({std::string(text), s.size, s.color, s.bold, s.italic});
}

}  // namespace

std::optional<Color> ParseRichTextColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') return ParseHexColor(v);
    static constexpr std::pair<std::string_view, unsigned> kNamed[] = {
        {"aqua", 0x00FFFF},   {"black", 0x000000},     {"blue", 0x0000FF},    {"brown", 0xA52A2A},
        {"cyan", 0x00FFFF},   {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"green", 0x008000},
        {"grey", 0x808080},   {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},    {"magenta", 0xFF00FF},
        {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xFFA500},
        {"purple", 0x800080}, {"red", 0xFF0000},       {"silver", 0xC0C0C0},  {"teal", 0x008080},
        {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
    };
    for (auto [name, rgb] : kNamed)
        if (name == v)
            return Color{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                         (rgb & 0xFF) / 255.0f, 1};
    return std::nullopt;
}

std::vector<RichTextRun> ParseRichText(std::string_view text, int baseSize, bool bold) {
    std::vector<Token> tokens = Tokenize(text);
    MatchPairs(tokens);
    std::vector<RichTextRun> runs;
    std::vector<Style> stack{{baseSize, std::nullopt, bold, false}};
    for (const Token& t : tokens) {
        if (!t.isTag || !t.matched) {
            Emit(runs, stack.back(), t.source);
            continue;
        }
        if (t.closing) {
            stack.pop_back();
            continue;
        }
        Style s = stack.back();
        switch (t.kind) {
            case TagKind::Bold:
                s.bold = true;
                break;
            case TagKind::Italic:
                s.italic = true;
                break;
            case TagKind::Size:
                s.size = t.size;
                break;
            case TagKind::Color:
                s.color = t.color;
                break;
        }
        stack.push_back(s);
    }
    return runs;
}

std::vector<RichTextRun> PlainTextRuns(std::string_view text, int baseSize, bool bold) {
    std::vector<RichTextRun> runs;
    if (!text.empty()) runs.push_back({std::string(text), baseSize, std::nullopt, bold, false});
    return runs;
}

}  // namespace rt
