/*
 * Appends a rectangle as two triangles of six unindexed vertices at z = 0, both clockwise with y
 * up, with uvTL at (min.x, max.y).
 */
#include "runtime/ui/UIVertex.h"

namespace rt {

void AddQuad(std::vector<UIVertex>& v, Vec2 min, Vec2 max, Color color, Vec2 uvTL, Vec2 uvBR,
             int texture) {
    const UIVertex tl{{min.x, max.y, 0}, color, uvTL, texture};
    const UIVertex tr{{max.x, max.y, 0}, color, {uvBR.x, uvTL.y}, texture};
    const UIVertex br{{max.x, min.y, 0}, color, uvBR, texture};
    const UIVertex bl{{min.x, min.y, 0}, color, {uvTL.x, uvBR.y}, texture};
    v.insert(v.end(), {tl, tr, br, br, bl, tl});
}

}  // namespace rt
