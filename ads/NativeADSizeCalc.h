#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"

namespace rt {
class Camera;
class Canvas;
class CanvasScaler;
class UiRect;
}  // namespace rt

namespace VexaGames::ad {

/// Where the Android side draws a native or medium-rectangle ad, in screen pixels with the
/// origin at the top left. Carries a reference layout (the stored template
/// "NativeADSizeCalc": a canvas and one rect marking the slot) and converts the slot, or a
/// given size, into left, top, width and height. Lives across scenes; main thread.
///
/// Template properties: "canvas" and "adRect" (node paths).
class NativeADSizeCalc : public rt::Component {
  public:
    static constexpr const char* kTemplatePath = "NativeADSizeCalc";

    /// Init() first when there is no instance; null when the template cannot be made.
    static NativeADSizeCalc* Instance();
    /// Makes the instance from the stored template unless there is one.
    static void Init();
    /// Makes the component type known to templates (Init does when it is not).
    static void RegisterType();

    /// Null keeps the main camera of creation.
    void SetNativeCamera(rt::Camera* camera);

    /// The slot's size in pixels.
    int GetNaiveWidth() const;
    int GetNativeHeight() const;
    /// A size in layout units, in pixels.
    int GetNaiveWidth(int width) const;
    int GetNativeHeight(int height) const;
    /// The slot's top-left corner in pixels; the horizontal position mirrored about the
    /// screen centre, as the ad manager places native ads.
    int GetNativeLeft() const;
    int GetNativeTop() const;
    /// The left edge of a `width`-pixel wide ad centred on the screen.
    int GetNativeLeft(int width) const;
    /// The top of a slot of that layout height at the slot's place.
    int GetNativeTop(int height) const;
    /// The slot's centre in screen pixels (origin bottom left).
    rt::Vec2 GetScreenPos() const;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    float ScaleFactor() const;
    /// GetScreenPos after the off-screen check.
    rt::Vec2 CheckedScreenPos() const;

    static inline rt::Ref<NativeADSizeCalc> instance;
    rt::Ref<rt::Canvas> _canvas;
    rt::Ref<rt::UiRect> adRect;
    rt::Ref<rt::CanvasScaler> canvasScaler;
    rt::Ref<rt::Camera> _camera;
};

}  // namespace VexaGames::ad
