#pragma once

namespace rt {

/// Makes "Camera", "SpriteRenderer" and "ParticleSystem" available to templates.
void RegisterRenderComponents();

}  // namespace rt
