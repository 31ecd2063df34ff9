#pragma once

// What the report's charts draw with: an RGB canvas of anti-aliased lines and bands, text
// through SDL_ttf, and axes of round ticks.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brimo::economy::draw {

struct Color {
    std::uint8_t r, g, b;
};
inline constexpr Color kWhite{255, 255, 255}, kInk{40, 40, 40}, kAxis{90, 90, 90},
    kGrid{228, 228, 228}, kMuted{110, 110, 110};
// One colour per economy or curve, in order; they repeat past the last.
inline constexpr Color kColors[] = {{31, 119, 180}, {240, 120, 20}, {44, 160, 44},
                                    {214, 39, 40},  {148, 103, 189}, {140, 86, 75}};
inline constexpr double kBandAlpha = 0.22;
Color ColorAt(std::size_t i);

struct Rect {
    double left, top, right, bottom;
};

// Ticks at round values (1, 2 or 5 times a power of ten) covering lo..hi, 0 included.
struct Axis {
    double min = 0, max = 1, step = 1;
    int decimals = 0;

    static Axis For(double highest) { return Range(0, highest); }
    static Axis Range(double lo, double hi);
    std::string Label(double v) const;
    int Ticks() const;  // tick i is at min + i * step
};

class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    SDL_Surface* surface() { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Blend(int x, int y, Color c, double alpha);
    void Fill(int x0, int y0, int x1, int y1, Color c);
    // An anti-aliased segment `width` pixels thick with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Color c);
    // A polyline; with `dash` > 0, drawn in dashes of that length with gaps of half of it.
    void Polyline(const std::vector<std::pair<double, double>>& points, double width, Color c,
                  double dash = 0);
    // The area between two curves given at the same xs, column by column.
    void Band(const std::vector<double>& xs, const std::vector<double>& top,
              const std::vector<double>& bottom, Color c, double alpha);

  private:
    SDL_Surface* surface_;
    int width_, height_;
};

class Fonts {
  public:
    ~Fonts();
    bool Start(std::string* error);
    TTF_Font* Get(int size, bool bold = false);

  private:
    std::vector<TTF_Font*> opened_;
    std::vector<int> sizes_;
    bool startedTtf_ = false;
};

enum class Align { Left, Center, Right };

// Text drawn at (x, y) = its top edge, aligned on x; `upright` turns it a quarter left,
// reading upwards, centred on (x, y).
void Text(Canvas& canvas, TTF_Font* font, const std::string& text, double x, double y, Color c,
          Align align = Align::Left, bool upright = false);
double TextWidth(TTF_Font* font, const std::string& text);

// Saves the canvas as PNG; false with `*error` set.
bool Save(Canvas& canvas, const std::string& path, std::string* error);

}  // namespace brimo::economy::draw
