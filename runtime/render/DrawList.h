#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/Math.h"

namespace rt {

class Renderer;
class Camera;
class DrawGroup;

/// The next number of the creation count that breaks ties in the drawing order.
std::uint64_t NextDrawSequence();

/// Which pass a drawable belongs to. The world pass (sprites, particles) is drawn first,
/// through the main camera; the overlay pass (canvases) after it, in screen space.
enum class DrawPass : std::uint8_t { World, Overlay };

/// What a drawable gets when asked to draw.
struct DrawContext {
    Renderer& renderer;
    /// The camera of the world pass (Camera::main()); may be null in the overlay pass, e.g.
    /// when no camera exists. Camera-mode canvases use their own camera, falling back to this.
    const Camera* camera = nullptr;
    /// Target size in pixels (same as renderer.width()/height()).
    int screenWidth = 0;
    int screenHeight = 0;
};

/// Something the draw list draws: world sprites and particle systems, and the UI's canvases.
/// Order within a pass: sorting layer value (SortingLayer::GetLayerValueFromID), then
/// sorting order, then the order drawables were constructed (stable across frames). A
/// drawable in a DrawGroup takes the group's place in that order and sorts by its own keys
/// among the group's members.
///
/// Register in OnEnable (DrawList::Main().Add(*this, pass)) and remove in OnDisable; the
/// destructor removes a drawable that is still registered, so nothing ever dangles.
class Drawable {
  public:
    Drawable();
    virtual ~Drawable();
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    /// Sorting layer ID (see SortingLayer) and order within the layer.
    virtual int DrawLayerID() const = 0;
    virtual int DrawOrder() const = 0;
    /// False skips the drawable this frame while it stays registered.
    virtual bool IsDrawn() const { return true; }
    /// The group it is drawn with, if any.
    virtual const DrawGroup* drawGroup() const { return nullptr; }
    virtual void Draw(const DrawContext& context) = 0;

    /// Construction sequence number: the final tie-break of the order.
    std::uint64_t drawSequence() const { return sequence_; }

  private:
    friend class DrawList;
    std::uint64_t sequence_;
    bool registered_ = false;
};

/// The registered drawables of both passes. One per process (Main()); main thread only.
class DrawList {
  public:
    static DrawList& Main();

    /// Adding a drawable twice keeps one entry (it may change pass).
    void Add(Drawable& drawable, DrawPass pass);
    void Remove(Drawable& drawable);
    bool Contains(const Drawable& drawable) const;

    /// Drawables of one pass in drawing order (first drawn first); hit tests walk it from
    /// the back. Includes ones whose IsDrawn() is false.
    std::vector<Drawable*> Sorted(DrawPass pass) const;

    /// Draws both passes without beginning or ending the frame: the world through `camera`
    /// (skipped when null), then the overlay.
    void Draw(Renderer& renderer, const Camera* camera) const;
    /// A whole frame: Begin with the camera's background (black without a camera), Draw
    /// through Camera::main(), End.
    void DrawFrame(Renderer& renderer) const;

    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Drawable* drawable;
        DrawPass pass;
    };
    void DrawPassTo(DrawPass pass, const DrawContext& ctx) const;

    std::vector<Entry> entries_;
    mutable std::vector<Drawable*>* drawing_ = nullptr;  // snapshot of the pass being drawn
};

}  // namespace rt
