#pragma once

#include <memory>

#include "runtime/ui/Graphic.h"

namespace rt {

class Sprite;

/// A sprite, or a plain colour when it has none, drawn in the object's rect.
///
/// Template properties: those of Graphic, plus "sprite" (a name for Sprite::Load: an asset
/// path or "proc:…"), "mode" ("Simple" | "Sliced" | "Filled"; "type" names the component),
/// "keepAspect" (false), "drawCenter" (true), "fillAxis" ("Horizontal" | "Vertical"),
/// "fillStart" (0 = left or bottom, 1 = right or top), "fill" (1), "nativeSize" (true sizes
/// the rect to the sprite when the object wakes).
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillAxis { Horizontal, Vertical };

    /// Canvas units per sprite pixel are 100 / the sprite's pixels per unit, so a sprite of
    /// 100 pixels per unit has its pixel size.
    static constexpr float kReferencePixelsPerUnit = 100;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return type_; }
    void SetType(Type t);
    bool keepAspect() const { return keepAspect_; }
    void SetKeepAspect(bool on);
    bool drawCenter() const { return drawCenter_; }
    void SetDrawCenter(bool on);
    FillAxis fillAxis() const { return fillAxis_; }
    void SetFillAxis(FillAxis m);
    int fillStart() const { return fillStart_; }
    void SetFillStart(int origin);
    float fill() const { return fill_; }
    void SetFill(float amount);

    /// Sizes the rect to the sprite's size in canvas units; nothing without a sprite.
    void SizeToSprite();
    /// The sprite's size in canvas units; zero without a sprite.
    Vec2 NativeSize() const;

    const Texture* TextureAt(int index) const override;
    float preferredWidth() const override { return NativeSize().x; }
    float preferredHeight() const override { return NativeSize().y; }

    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;

  protected:
    void BuildMesh(std::vector<UIVertex>& verts) override;

  private:
    void SimpleMesh(std::vector<UIVertex>& verts, const Rect& r) const;
    void SlicedMesh(std::vector<UIVertex>& verts, const Rect& r) const;
    void FilledMesh(std::vector<UIVertex>& verts, const Rect& r) const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillAxis fillAxis_ = FillAxis::Horizontal;
    int fillStart_ = 0;
    float fill_ = 1;
    bool keepAspect_ = false;
    bool drawCenter_ = true;
    bool nativeSizeOnCreate_ = false;
};

}  // namespace rt
