#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/Alignment.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/TextLayout.h"

namespace rt {

/// A label: UTF-8 text in the user-interface font, Chinese and Latin alike.
///
/// Rich text (on by default) understands <b>, <i>, <size=N>, <color=#RRGGBB[AA]> and colour
/// names; anything else shows literally (see ParseRichText). A tag's colour replaces the
/// label's hue and is multiplied by the label's opacity, so fades cover coloured runs too.
/// Glyphs are rasterised at fontSize × the canvas scale into the fonts' shared atlas; the
/// layout is kept until the text, a setting, the rect or the canvas scale changes, and the
/// mesh is made again when an atlas page it samples has grown.
///
/// Template properties: those of Graphic (colour default #323232FF), plus "text",
/// "fontSize" (14), "fontStyle" ("Normal" | "Bold" | "Italic" | "BoldAndItalic"),
/// "alignment" (an Alignment name, "TopLeft"), "widthOverflow" ("Wrap" | "Overflow"),
/// "heightOverflow" ("Truncate" | "Overflow"), "lineSpacing" (1), "richText" (true).
class Text : public Graphic {
  public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class WidthOverflow { Wrap, Overflow };
    /// Truncate drops lines that do not fit the rect's height (the first line always shows).
    enum class HeightOverflow { Truncate, Overflow };

    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    Alignment alignment() const { return alignment_; }
    void SetAlignment(Alignment a);
    WidthOverflow widthOverflow() const { return widthOverflow_; }
    void SetWidthOverflow(WidthOverflow m);
    HeightOverflow heightOverflow() const { return heightOverflow_; }
    void SetHeightOverflow(HeightOverflow m);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);
    bool richText() const { return richText_; }
    void SetRichText(bool on);

    /// Width of the widest line unwrapped, and the height of all lines wrapped to the rect's
    /// width, in canvas units.
    float preferredWidth() const override;
    float preferredHeight() const override;
    /// The runs the text is drawn with.
    std::vector<RichTextRun> Runs() const;
    /// The current layout (own space of the rect: origin at its bottom-left).
    const TextLayout& layout();
    /// Where a caret after the last character goes, in the object's own space (bottom of the
    /// line box), and its height.
    Vec2 caretPosition();
    float caretHeight();

    const Texture* TextureAt(int index) const override;

    void Deserialize(const TemplateProps& props) override;

  protected:
    void BuildMesh(std::vector<UIVertex>& verts) override;
    bool MeshOutdated() const override;

  private:
    void Invalidate();
    TextSettings Settings(Vec2 size, bool wrap) const;

    std::string text_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    Alignment alignment_ = Alignment::TopLeft;
    WidthOverflow widthOverflow_ = WidthOverflow::Wrap;
    HeightOverflow heightOverflow_ = HeightOverflow::Truncate;
    float lineSpacing_ = 1;
    bool richText_ = true;

    TextLayout layout_;
    bool layoutValid_ = false;
    Vec2 layoutSize_{};
    float layoutScale_ = 0;
    std::vector<const Texture*> textures_;               // atlas pages, held alive by layout_.fonts
    std::vector<int> glyphTextures_;                     // index into textures_ of each laid glyph
    std::vector<std::pair<int, int>> meshTextureSizes_;  // textures_' sizes the mesh is for
    std::vector<std::optional<Color>> runColors_;
};

}  // namespace rt
