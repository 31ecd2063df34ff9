/*
 * Enters the four render component types in the ComponentRegistry under the names templates use,
 * so changing a string here breaks templates that contain it.
 */
#include "runtime/render/RenderComponents.h"

#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteRenderer.h"

namespace rt {

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<DrawGroup>("DrawGroup");
}

}  // namespace rt
