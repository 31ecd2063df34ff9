#pragma once

#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Template.h"

namespace rt {

/// One key a component type reads from its node in a template.
struct TemplateKey {
    std::string_view name;
    std::string_view kind;      ///< what the value is, as the reference shows it (see key::)
    std::string_view fallback;  ///< what an absent key means ("" when nothing is set)
    std::string_view meaning;
};
using TemplateKeys = std::span<const TemplateKey>;

/// The kinds of value most keys hold, as the reference writes them.
namespace key {
inline constexpr std::string_view Bool = "true or false";
inline constexpr std::string_view Integer = "whole number";
inline constexpr std::string_view Number = "number";
inline constexpr std::string_view Text = "text";
inline constexpr std::string_view Vec2 = "[x, y]";
inline constexpr std::string_view Colour = "colour";
inline constexpr std::string_view Node = "node path";
inline constexpr std::string_view Nodes = "[node path, …]";
inline constexpr std::string_view Numbers = "[number, …]";
inline constexpr std::string_view Range = "number or [min, max]";
inline constexpr std::string_view Sprite = "sprite name";
inline constexpr std::string_view Sprites = "[sprite name, …]";
inline constexpr std::string_view Curve = "curve: [time, value, in, out, …]";
}  // namespace key

/// What a registered component type takes in templates.
struct TemplateType {
    std::string name;
    std::string about;
    std::vector<TemplateKey> keys;  ///< its bases' keys first, in declaration order
    const TemplateKey* Find(std::string_view key) const;
};

/// The template format: the keys every component type declares, the check that refuses a
/// template with a key nobody declares (so an old or mistyped template never loads half
/// right), and the format's reference written from the same tables. Main thread (types are
/// declared at start, before templates load).
class TemplateFormat {
  public:
    /// Declares the keys of a type: a table per class, its bases' first (a key a later table
    /// names again takes that table's line). Declaring again replaces the declaration.
    static void Declare(std::string type, std::string_view about,
                        std::initializer_list<TemplateKeys> tables);
    /// The declaration of a type; null when it was never declared (it takes no keys then).
    static const TemplateType* Of(std::string_view type);

    /// The keys of a node itself, and those every component takes.
    static TemplateKeys NodeKeys();
    static TemplateKeys ComponentKeys();

    /// "" when the tree names only registered component types and every key of its nodes and
    /// components is known; otherwise the problems (the first few), each with the template's
    /// asset, the node's path of names from the root and its place in the JSON, and the key.
    static std::string Check(const nlohmann::ordered_json& root, std::string_view asset);

    /// The reference of the format in Markdown: the node keys, then every registered type
    /// with its keys, kinds, defaults and meanings.
    static std::string Reference();
};

/// Registers a component type and declares its template keys in one go.
template <class T>
void RegisterTemplateType(std::string type, std::string_view about,
                          std::initializer_list<TemplateKeys> tables = {}) {
    ComponentRegistry::Register<T>(type);
    TemplateFormat::Declare(std::move(type), about, tables);
}

}  // namespace rt
