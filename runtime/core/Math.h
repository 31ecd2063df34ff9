/*
 * Small value types for vectors and colours, with the arithmetic, interpolation and text parsing
 * that go with them. The vector operators return new values and leave both operands unchanged.
 * Equality compares components exactly, with no tolerance for rounding, so results of different
 * calculations may differ where they look the same.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace rt {

/// 2D vector in world units (metres, y up) or screen pixels, depending on use.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

/// 3D vector; z is depth and only orders drawing, it never reaches physics.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected and lands at depth 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Linear RGBA colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// "#RRGGBB" or "#RRGGBBAA" as a colour; none for any other text.
inline std::optional<Color> ParseHexColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha stays 1 when the text has only three pairs of digits.
    float channel[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        unsigned v = 0;
        const char* first = text.data() + 1 + 2 * i;
        auto [end, ec] = std::from_chars(first, first + 2, v, 16);
        // Both digits must be consumed, so "#12345G" fails at its last pair. "#FF8000" gives 1,
        // 128/255 (about 0.502), 0 and alpha 1.
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        channel[i] = static_cast<float>(v) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

inline float Lerp(float a, float b, float t) {
    // t is not clamped: from 2 to 6, 0.25 gives 3 and 1.5 gives 8, beyond b.
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

}  // namespace rt
