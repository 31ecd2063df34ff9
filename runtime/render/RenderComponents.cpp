/*
 * Describes the render components to the template system, so that templates can create them by
 * name and set their fields by key. Each table row holds a key's name, its kind, its default as
 * text and a help sentence. RegisterRenderComponents passes every type's name, description and
 * list of tables to RegisterTemplateType; the layer tables are shared, so a change to one reaches
 * each type that lists it.
 */
#include "runtime/render/RenderComponents.h"

#include "runtime/core/TemplateFormat.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteRenderer.h"

namespace rt {

namespace {

// Defaults are text in the notation a template uses, whatever the key's kind: a number, a
// bracketed list or a quoted string.
constexpr TemplateKey kCamera[] = {
    {"halfHeight", key::Number, "5", "Half the view's height in world units."},
    {"backgroundColor", key::Colour, "[0.19, 0.3, 0.47, 1]", "What the view is cleared to."},
};

// The quotes inside the default belong to it, since a layer is named by a string value.
constexpr TemplateKey kLayerAndOrder[] = {
    {"layer", key::Text, "\"Default\"",
     "The draw layer (by name; an unknown name adds a layer after the others)."},
    {"order", key::Integer, "0", "Draw order within the layer; higher draws later, on top."},
};

// Kept apart from kLayerAndOrder so that a type can offer `layer` and `order` without it, as
// DrawGroup does. Its default is left blank.
constexpr TemplateKey kLayerByNumber[] = {
    {"layerID", key::Integer, "",
     "The draw layer by its number, for layers added under a chosen number; after `layer`."},
};

constexpr TemplateKey kSpriteRenderer[] = {
    {"sprite", key::Sprite, "", "The picture; nothing is drawn without one."},
    {"color", key::Colour, "\"#FFFFFFFF\"", "Tint and opacity."},
    {"flipX", key::Bool, "false", "Mirrors the picture left to right."},
    {"flipY", key::Bool, "false", "Mirrors the picture top to bottom."},
    {"additive", key::Bool, "false", "Adds its colour to what lies under it instead of covering."},
};

// Range keys show either a pair, as in "[2, 4]", or a single number, as in "0". By the defaults a
// cycle emits its burst of 10 and nothing more, because rateOverTime is 0. An arcDegrees of 60
// around an arcCenter of 90 means directions from 60 to 120 degrees.
constexpr TemplateKey kParticleSystem[] = {
    {"duration", key::Number, "1", "Seconds of one emission cycle."},
    {"looping", key::Bool, "false", "A cycle that ends starts again."},
    {"playOnCreate", key::Bool, "true", "Starts a cycle when the component is enabled."},
    {"burstCount", key::Integer, "10", "Particles emitted at once when a cycle starts."},
    {"rateOverTime", key::Number, "0", "Particles per second during a cycle."},
    {"maxParticles", key::Integer, "200", "Most particles alive at once."},
    {"lifetime", key::Range, "[0.6, 0.9]", "Seconds each particle lives, picked per particle."},
    {"launchSpeed", key::Range, "[2, 4]", "Speed each particle starts with, world units a second."},
    {"size", key::Range, "[0.2, 0.3]",
     "Size each particle starts with (the sprite's longer side)."},
    {"rotation", key::Range, "0", "Turn each particle starts with, degrees."},
    {"angularVelocity", key::Range, "0", "Degrees a second each particle turns."},
    {"color", key::Colour, "\"#FFFFFFFF\"", "Colour of every particle."},
    {"gravityFactor", key::Number, "0", "Times 9.81 units/s² downwards."},
    {"arcDegrees", key::Number, "360", "Width of the arc of directions particles fly in."},
    {"arcCenter", key::Number, "90", "Middle of that arc, degrees from +x."},
    {"shapeRadius", key::Number, "0", "Particles start spread over a disc of this radius."},
    {"endSizeScale", key::Number, "1", "Size multiplier reached at the end of a particle's life."},
    {"fadeOut", key::Bool, "true", "Opacity falls to 0 over the second half of life."},
    {"alignToVelocity", key::Bool, "false", "The sprite's +x follows the flight (shards)."},
    {"additive", key::Bool, "false", "Particles add their colour to what lies under them."},
    {"sprite", key::Sprite, "a soft white dot", "The picture of every particle."},
    {"seed", key::Integer, "24301", "Seed of the particles' random picks."},
};

}  // namespace

// Has to run before a template that names one of these types is read.
void RegisterRenderComponents() {
    RegisterTemplateType<Camera>(
        "Camera", "An orthographic camera looking down −z at its object's position.", {kCamera});
    RegisterTemplateType<SpriteRenderer>(
        "SpriteRenderer", "Draws a sprite at its object's place, turn and scale in the world.",
        {kSpriteRenderer, kLayerAndOrder, kLayerByNumber});
    RegisterTemplateType<ParticleSystem>(
        "ParticleSystem",
        "A small particle system in the world: particles start at the object, fly out within "
        "an arc, fall, shrink and fade.",
        {kParticleSystem, kLayerAndOrder, kLayerByNumber});
    // Takes only the shared layer table: a group has no picture or colour of its own to set.
    RegisterTemplateType<DrawGroup>(
        "DrawGroup",
        "Draws the sprites and particles of its object and everything below it as one unit, "
        "placed by the group's layer and order.",
        {kLayerAndOrder});
}

}  // namespace rt
