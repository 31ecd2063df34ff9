#pragma once

#include "runtime/core/Component.h"
#include "runtime/routine/Routine.h"

namespace rt {
class Canvas;
class Image;
}  // namespace rt

/// Makes a background image cover its canvas without distortion, overflowing on one axis.
class ImageAutoSize : public rt::Component {
  public:
    void OnStart() override;
    void Refresh();

    rt::Image* _image = nullptr;
    rt::Canvas* _canvas = nullptr;

  private:
    rt::Routine RefreshAtEndOfFrame();
};
