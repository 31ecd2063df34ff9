#pragma once

#include "runtime/ui/MeshEffect.h"

/// An outline of eight copies under the text, optionally lighting the same corners of every
/// character in a glint colour.
///
/// Template properties: those of Shadow, plus "m_size", "glintEffect", "glintVertex",
/// "glintWidth", "glintColor".
class CustomOutline : public rt::Shadow {
  public:
    static constexpr int kQuadVertices = 6;

    void ModifyMesh(std::vector<rt::UIVertex>& verts) override;
    void Deserialize(const rt::TemplateProps& props) override;

    float m_size = 3.0f;
    bool glintEffect = false;
    int glintVertex = 0;
    int glintWidth = 0;
    rt::Color glintColor = rt::Color::White();
};
