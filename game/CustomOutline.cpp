/*
 * Draws a text's outline by editing its vertex list: the glint first recolours chosen corners of
 * the originals, then eight shadow passes add the shifted copies.
 */
#include "game/CustomOutline.h"

#include <array>

#include "runtime/core/Template.h"

void CustomOutline::Deserialize(const rt::TemplateProps& props) {
    Shadow::Deserialize(props);
    m_size = props.Float("m_size", m_size);
    glintEffect = props.Bool("glintEffect", glintEffect);
    glintVertex = props.Int("glintVertex", glintVertex);
    glintWidth = props.Int("glintWidth", glintWidth);
    glintColor = props.GetColor("glintColor", glintColor);
}

void CustomOutline::ModifyMesh(std::vector<rt::UIVertex>& verts) {
    if (!isActiveAndEnabled()) return;
    if (glintEffect)
        for (std::size_t i = 0; i < verts.size(); ++i) {
            const int corner = static_cast<int>(i % kQuadVertices);
            for (int j = -glintWidth; j <= glintWidth; ++j) {
                // The second remainder keeps negative sums within 0 to 5: glintVertex 0 with
                // glintWidth 1 lights corners 5, 0 and 1.
                const int lit = ((j + glintVertex) % kQuadVertices + kQuadVertices) % kQuadVertices;
                if (corner == lit) {
                    verts[i].color = glintColor;
                    break;
                }
            }
        }
    // Diagonal copies move by s on both axes, about 1.41 s in length, so 1.5 s on the straight
    // ones gives a nearly even ring.
    const float s = m_size;
    const std::array<rt::Vec2, 8> offsets = {rt::Vec2{s, s},         rt::Vec2{s, -s},
                                             rt::Vec2{-s, s},        rt::Vec2{-s, -s},
                                             rt::Vec2{0, 1.5f * s},  rt::Vec2{1.5f * s, 0},
                                             rt::Vec2{-1.5f * s, 0}, rt::Vec2{0, -1.5f * s}};
    // Each pass turns the previous originals into a copy and re-appends them: the copies
    // stack up in order beneath and the text's own vertices end up last, on top.
    std::size_t start = 0, end = verts.size();
    for (const rt::Vec2& o : offsets) {
        // With 6 vertices the passes cover 0 to 6, 6 to 12 and so on up to 42 to 48, leaving 54.
        ApplyShadow(verts, color(), start, verts.size(), o.x, o.y);
        start = end;
        end = verts.size();
    }
}
