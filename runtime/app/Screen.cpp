#include "runtime/app/Screen.h"

namespace rt {
namespace {
// Portrait phone proportions until a back end says otherwise.
int w = 540, h = 960;
float d = 160;
}  // namespace

int Screen::width() {
    return w;
}
int Screen::height() {
    return h;
}
float Screen::dpi() {
    return d;
}
void Screen::SetSize(int width, int height) {
    if (width > 0) w = width;
    if (height > 0) h = height;
}
void Screen::SetDpi(float dpi) {
    if (dpi > 0) d = dpi;
}

}  // namespace rt
