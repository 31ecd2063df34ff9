/*
 * Stands in for a real renderer by appending each texture draw and quad fill to a list, with its
 * final colour and the clip in force at that moment. Begin empties the list, so it holds the draws
 * since the latest Begin.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"

namespace brimo::test {

/// Remembers every draw instead of drawing; `tag` names the texture drawn (by id) so tests
/// can read the order.
class RecordingRenderer : public rt::Renderer {
  public:
    struct Call {
        std::uint64_t textureId = 0;  // 0 for fills
        rt::Quad quad;
        rt::Color color;
        std::optional<rt::Rect> clip;
    };

    int width() const override { return w; }
    int height() const override { return h; }
    void Begin(rt::Color background) override {
        // Keeps a clip left over from an earlier frame out of the new records.
        ResetClipStack();
        began = true;
        clear = background;
        calls.clear();
    }
    void End() override { ended = true; }
    void DrawTexture(const rt::Texture& t, const rt::Quad& q,
                     const rt::DrawOptions& o = {}) override {
        // Opacity is folded into alpha: tint alpha 0.8 at opacity 0.5 is recorded as 0.4.
        calls.push_back(
            {t.id(), q, {o.tint.r, o.tint.g, o.tint.b, o.tint.a * o.opacity}, clipRect()});
    }
    void FillQuad(const rt::Quad& q, rt::Color c, rt::BlendMode = rt::BlendMode::Alpha) override {
        calls.push_back({0, q, c, clipRect()});
    }
    using rt::Renderer::DrawTexture;

    int w = 540, h = 960;
    bool began = false, ended = false;
    rt::Color clear{};
    std::vector<Call> calls;

  protected:
    void ApplyClipRect(const std::optional<rt::Rect>&) override {}
};

}  // namespace brimo::test
