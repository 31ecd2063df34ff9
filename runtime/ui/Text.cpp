/*
 * Turns a string and its style settings into textured quads. Setters and Deserialize store values
 * and mark the cached layout stale; layout() rebuilds it when next asked, along with the page list
 * and run colours that BuildMesh looks up by index. BuildMesh calls layout() first, so those lists
 * match the glyphs it walks. The preferred-size queries run a layout of their own and leave the
 * cache alone.
 */
#include "runtime/ui/Text.h"

#include <algorithm>

#include "runtime/core/Template.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Font.h"
#include "runtime/ui/GlyphAtlas.h"
#include "runtime/ui/UiRect.h"

namespace rt {

Text::Text() {
    SetColor({50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1});
}

// Only the flag drops here: the old layout and its page list stay until layout() runs again, so
// TextureAt can still answer for the mesh already built.
void Text::Invalidate() {
    layoutValid_ = false;
    SetVerticesDirty();
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Invalidate();
}

void Text::SetFontSize(int size) {
    size = std::max(1, size);
    if (size == fontSize_) return;
    fontSize_ = size;
    Invalidate();
}

void Text::SetFontStyle(FontStyle style) {
    fontStyle_ = style;
    Invalidate();
}

void Text::SetAlignment(Alignment a) {
    alignment_ = a;
    Invalidate();
}

void Text::SetWidthOverflow(WidthOverflow m) {
    widthOverflow_ = m;
    Invalidate();
}

void Text::SetHeightOverflow(HeightOverflow m) {
    heightOverflow_ = m;
    Invalidate();
}

void Text::SetLineSpacing(float s) {
    lineSpacing_ = s;
    Invalidate();
}

void Text::SetRichText(bool on) {
    richText_ = on;
    Invalidate();
}

std::vector<RichTextRun> Text::Runs() const {
    const bool bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
    const bool italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
    auto runs =
        richText_ ? ParseRichText(text_, fontSize_, bold) : PlainTextRuns(text_, fontSize_, bold);
    // Set after parsing, so an italic label has no upright runs whatever its tags say.
    if (italic)
        for (RichTextRun& r : runs) r.italic = true;
    return runs;
}

TextSettings Text::Settings(Vec2 size, bool wrap) const {
    TextSettings s;
    s.size = size;
    s.alignment = alignment_;
    s.wrap = wrap;
    s.truncate = heightOverflow_ == HeightOverflow::Truncate;
    s.lineSpacing = lineSpacing_;
    s.pixelScale = canvasScale();
    s.fontSize = fontSize_;
    s.bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
    s.italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
    return s;
}

const TextLayout& Text::layout() {
    const Vec2 size = uiRect().rect().size();
    const float scale = canvasScale();
    // Size and scale are checked against the values the cache was made for, so a resized rect
    // forces a new layout even while layoutValid_ is true.
    if (layoutValid_ && size == layoutSize_ && scale == layoutScale_) return layout_;
    const std::vector<RichTextRun> runs = Runs();
    layout_ = LayoutText(runs, Settings(size, widthOverflow_ == WidthOverflow::Wrap));
    runColors_.clear();
    // One entry per run, with or without a colour, so a glyph's run number indexes it directly.
    for (const RichTextRun& r : runs) runColors_.push_back(r.color);
    layoutValid_ = true;
    layoutSize_ = size;
    layoutScale_ = scale;
    textures_.clear();
    glyphTextures_.clear();
    // Pages are listed once, in order of first use: glyphs on pages A, B, A give textures_ {A, B}
    // and glyphTextures_ {0, 1, 0}.
    for (const LaidGlyph& g : layout_.glyphs) {
        const Texture* page = layout_.fonts[g.font]->atlas().page(g.page);
        auto it = std::find(textures_.begin(), textures_.end(), page);
        if (it == textures_.end()) it = textures_.insert(textures_.end(), page);
        glyphTextures_.push_back(static_cast<int>(it - textures_.begin()));
    }
    // A caret query can bring about this relayout too, and the existing mesh holds indices into
    // the replaced page list.
    SetVerticesDirty();
    return layout_;
}

float Text::preferredWidth() const {
    return LayoutText(Runs(), Settings({0, 0}, false)).width;
}

float Text::preferredHeight() const {
    TextSettings s = Settings(uiRect().rect().size(), widthOverflow_ == WidthOverflow::Wrap);
    s.truncate = false;
    return LayoutText(Runs(), s).height;
}

Vec2 Text::caretPosition() {
    const TextLayout& l = layout();
    // Layout coordinates start at the rect's bottom-left, own space at the pivot; the rect's
    // position bridges the two.
    return uiRect().rect().position() + l.caret;
}

float Text::caretHeight() {
    return layout().caretHeight;
}

const Texture* Text::TextureAt(int index) const {
    return index >= 0 && index < static_cast<int>(textures_.size()) ? textures_[index] : nullptr;
}

bool Text::MeshOutdated() const {
    // Texture coordinates are divided by page size, so growth spoils them: x = 128 is 0.5 on a
    // 256-wide page but 0.25 at 512. The loop stops at the shorter list, as a layout may be newer
    // than the mesh.
    for (std::size_t i = 0; i < meshTextureSizes_.size() && i < textures_.size(); ++i)
        if (textures_[i] &&
            meshTextureSizes_[i] != std::pair{textures_[i]->width(), textures_[i]->height()})
            return true;
    return false;
}

void Text::BuildMesh(std::vector<UIVertex>& verts) {
    const TextLayout& l = layout();
    meshTextureSizes_.clear();
    for (const Texture* t : textures_)
        meshTextureSizes_.emplace_back(t ? t->width() : 0, t ? t->height() : 0);
    if (l.glyphs.empty()) return;
    const Vec2 origin = uiRect().rect().position();
    const Color base = color();
    for (std::size_t i = 0; i < l.glyphs.size(); ++i) {
        const LaidGlyph& g = l.glyphs[i];
        const int tex = glyphTextures_[i];
        const Texture* page = TextureAt(tex);
        if (!page) continue;
        Color c = base;
        if (g.run < static_cast<int>(runColors_.size()) && runColors_[g.run]) {
            c = *runColors_[g.run];
            c.a *= base.a;
        }
        // White leaves the glyph's own colours untinted, while the alpha worked out above still
        // fades it.
        if (g.colored) c = {1, 1, 1, c.a};
        const float w = static_cast<float>(page->width()), h = static_cast<float>(page->height());
        AddQuad(verts, origin + g.min, origin + g.max, c, {g.source.x / w, g.source.y / h},
                {g.source.xMax() / w, g.source.yMax() / h}, tex);
    }
}

void Text::Deserialize(const TemplateProps& p) {
    Graphic::Deserialize(p);
    text_ = p.String("text", text_);
    fontSize_ = std::max(1, p.Int("fontSize", fontSize_));
    // Any name but the three tested below resets the style to Normal; the overflow modes likewise
    // fall back to Wrap and Truncate, whereas an unknown alignment name keeps the present one.
    const std::string style = p.String("fontStyle", "Normal");
    fontStyle_ = style == "Bold"            ? FontStyle::Bold
                 : style == "Italic"        ? FontStyle::Italic
                 : style == "BoldAndItalic" ? FontStyle::BoldAndItalic
                                            : FontStyle::Normal;
    if (auto a = AlignmentFromName(p.String("alignment"))) alignment_ = *a;
    widthOverflow_ =
        p.String("widthOverflow") == "Overflow" ? WidthOverflow::Overflow : WidthOverflow::Wrap;
    heightOverflow_ = p.String("heightOverflow") == "Overflow" ? HeightOverflow::Overflow
                                                               : HeightOverflow::Truncate;
    lineSpacing_ = p.Float("lineSpacing", lineSpacing_);
    richText_ = p.Bool("richText", richText_);
    Invalidate();
}

}  // namespace rt
