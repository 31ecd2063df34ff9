/*
 * Scales an image to the smallest size that covers its canvas with the sprite's proportions kept.
 * OnStart caches the image and the nearest canvas above it, then runs Refresh at once or at the
 * end of the frame. Refresh works only from those cached pointers and does nothing while one is
 * null.
 */
#include "game/ImageAutoSize.h"

#include "runtime/render/Sprite.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiRect.h"

void ImageAutoSize::OnStart() {
    _image = GetComponent<rt::Image>();
    _canvas = nullptr;
    for (rt::SceneObject* o = object().parent(); o && !_canvas; o = o->parent())
        _canvas = o->GetComponent<rt::Canvas>();
    const rt::CanvasScaler* scaler = _canvas ? _canvas->GetComponent<rt::CanvasScaler>() : nullptr;
    // A scaler that follows the height may still change the canvas's size this frame.
    if (scaler && scaler->heightWeight() != 0)
        StartRoutine(RefreshAtEndOfFrame());
    else
        Refresh();
}

rt::Routine ImageAutoSize::RefreshAtEndOfFrame() {
    co_await rt::EndOfFrame{};
    Refresh();
}

void ImageAutoSize::Refresh() {
    if (!_image || !_image->sprite() || !_canvas) return;
    const rt::Rect canvasRect = _canvas->uiRect().rect();
    const rt::Rect spriteRect = _image->sprite()->rect();
    const float wc = canvasRect.width, hc = canvasRect.height;
    const float ws = spriteRect.width, hs = spriteRect.height;
    // These three are divisors below.
    if (wc <= 0 || ws <= 0 || hs <= 0) return;
    // The larger scale wins. A 1080x1920 canvas with a 1000x1000 sprite compares 1.78 > 1, so k =
    // 1.92 and the image becomes 1920x1920.
    const float k = hc / wc > hs / ws ? hc / hs : wc / ws;
    rt::UiRect& rect = _image->uiRect();
    rect.SetSizeAlong(rt::UiRect::Axis::Horizontal, ws * k);
    rect.SetSizeAlong(rt::UiRect::Axis::Vertical, hs * k);
}
