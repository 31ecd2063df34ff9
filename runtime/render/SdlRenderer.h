#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "runtime/render/Renderer.h"
#include "runtime/render/SoftwareCopies.h"
#include "runtime/render/SoftwareTriangles.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace rt {

/// rt::Renderer on an SDL_Renderer (a window's, or the software renderer of a surface).
/// Keeps its own uploaded SDL_Texture per rt::Texture that SDL draws, updated when the
/// texture's version changes (only the changed regions when the texture knows them) and
/// dropped when the texture dies. Coverage textures go up as white whose alpha is the coverage.
///
/// On the software renderer of a known RGBA32 surface it draws some things itself, with the
/// same pixels as SDL would give, only cheaper: turned or skewed textured quads (the triangles
/// SDL would fill, see SoftwareTriangles), scaled rects from pictures stretched once
/// (SoftwareCopies), blended fills of axis-aligned rects (SoftwareFill), and a picture of one
/// opaque colour over the whole target (a fill, or nothing when the clear already painted
/// that colour).
class SdlRenderer : public Renderer {
  public:
    /// Takes ownership of `renderer`; `presents` for a window's renderer (End() presents).
    /// `surface`: the RGBA32 surface a software renderer draws into, for the direct draws.
    explicit SdlRenderer(SDL_Renderer* renderer, bool presents = false,
                         SDL_Surface* surface = nullptr);
    ~SdlRenderer() override;

    SDL_Renderer* sdl() const { return renderer_; }
    int width() const override;
    int height() const override;
    void Begin(Color background) override;
    void End() override;
    void DrawTexture(const Texture& texture, const Quad& quad,
                     const DrawOptions& options = {}) override;
    void FillQuad(const Quad& quad, Color color, BlendMode blend = BlendMode::Alpha) override;
    void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices = {},
                       BlendMode blend = BlendMode::Alpha) override;
    using Renderer::DrawTexture;

    /// Reads the current target into a new RGBA32 surface (caller frees), or null.
    SDL_Surface* ReadPixels() const;

    /// From now on every frame draws a screen of w × h pixels, which End() shows scaled to
    /// fit the output with bars (letterbox); width() and height() are then w and h. False
    /// (and nothing changes) when the back end cannot draw into a texture.
    bool SetLogicalSize(int w, int h);
    bool hasLogicalSize() const { return target_ != nullptr; }
    /// Where the logical screen lies in the output, in output pixels from the top left;
    /// the whole output without a logical size.
    Rect LetterboxRect() const;
    /// The largest rect of a `logical` screen's shape centred in `output` (top-left origin).
    static Rect FitLetterbox(Vec2 logical, Vec2 output);
    /// Textures held right now (uploaded, or known from direct draws only).
    std::size_t cachedTextureCount() const { return cache_.size(); }

  protected:
    void ApplyClipRect(const std::optional<Rect>& rect) override;

  private:
    struct Cached {
        SDL_Texture* texture = nullptr;  // SDL's copy, made the first time SDL draws it
        std::uint32_t version = 0;       // of SDL's copy
        std::uint32_t infoVersion = 0;   // of the pixels the facts below are about
        int width = 0, height = 0;
        // The texture's one colour when every pixel is the same and opaque, found on demand.
        bool uniformKnown = false;
        bool uniform = false;
        std::uint32_t color = 0;
        // Where the texture shows anything, found on its first turned draw.
        bool footprintKnown = false;
        SoftwareTriangles::Footprint footprint;
    };
    // The frame's first texture draws, up to anything else (a fill, a mesh, a clip): when a
    // frame repeats those after which a picture was kept, the picture stands in for the clear
    // and them (the backdrop that never moves costs one copy). Pictures are kept of what two
    // frames in a row share; the kept one gives way when a frame differs within it.
    struct LeadingDraw {
        const Texture* texture;
        std::uint64_t id;
        std::uint32_t version;
        Quad quad;
        DrawOptions options;
        bool operator==(const LeadingDraw& o) const;
    };
    static constexpr std::size_t kMaxLeadingDraws = 32;
    void Clear();
    void DrawTextureNow(const Texture& texture, const Quad& quad, const DrawOptions& options);
    /// Leaves the frame's leading draws, drawing what was held back when the frame turned out
    /// not to begin as the kept picture.
    void EndLeading();
    void KeepPicture();
    void ShowKeptPicture();

    SDL_Texture* Upload(const Texture& texture);
    /// The entry of a texture, with its facts (uniform colour, footprint) current; no upload.
    Cached& InfoFor(const Texture& texture);
    /// Writes a region of the texture's pixels into its uploaded copy.
    bool UpdateRegion(SDL_Texture* target, const Texture& texture, const Rect& region);
    void Forget(std::uint64_t textureId);
    /// Whether the direct draws apply: a software target we can write.
    bool Direct() const { return surface_ && !target_; }
    /// Draws a turned quad as SDL's two triangles, itself; false when SDL must (it draws
    /// rects its own way).
    bool DrawQuadDirect(const Texture& texture, const float (&xy)[4][2], const float (&uv)[4][2],
                        const std::uint8_t (&tint)[4], BlendMode blend, Cached& cached);
    /// Handles a whole-target quad of one opaque colour; false when it is not one.
    bool FillIfUniform(const Texture& texture, const Quad& quad, const DrawOptions& options,
                       Cached& cached);

    /// Copies a rect SDL would copy, itself; false when SDL must.
    bool CopyDirect(const Texture& texture, SDL_FPoint a, SDL_FPoint b, SDL_FPoint uvA,
                    SDL_FPoint uvB, SDL_Color tint, BlendMode blend);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;  // what the software renderer draws into, when known
    SoftwareCopies copies_;
    int clipX_ = 0, clipY_ = 0, clipW_ = 1 << 30, clipH_ = 1 << 30;  // as SDL clips
    std::uint32_t clearColor_ = 0;  // RGBA bytes of the frame's clear
    bool drawnSinceClear_ = false;
    std::vector<LeadingDraw> leading_, previous_;  // this frame's and the last frame's
    std::uint32_t previousClear_ = 0;
    bool leadingOpen_ = false;  // still within the frame's leading draws
    bool matching_ = false;     // the clear waits while the frame repeats the kept draws
    std::size_t matched_ = 0;
    SDL_Surface* keptPicture_ = nullptr;
    std::vector<LeadingDraw> kept_;  // the draws the kept picture holds
    std::uint32_t keptClear_ = 0;
    bool keptDrawn_ = false, keptValid_ = false;
    std::vector<LeadingDraw> keepFor_;  // to keep once a frame draws these first
    std::size_t keepAt_ = 0;
    std::size_t leadingCeiling_ = kMaxLeadingDraws;  // the most a kept picture may hold
    std::uint32_t keepClear_ = 0;
    std::vector<unsigned char> scratch_;  // SDL_Vertex buffer reused across mesh draws
    std::vector<unsigned char> upload_;   // pixels on their way up, reused
    std::unordered_map<std::uint64_t, Cached> cache_;
    int listenerId_ = 0;
    SDL_Texture* target_ = nullptr;  // the logical screen, when one is set
    int logicalW_ = 0, logicalH_ = 0;
    bool presents_ = false;   // a window renderer presents in End()
    bool clipAll_ = false;    // an empty clip rect is pushed
    float outputHeight_ = 0;  // set in Begin: flips y for every draw of the frame
};

}  // namespace rt
