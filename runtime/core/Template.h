#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

namespace rt {

class Component;
class SceneObject;
struct TemplateType;

/// A stored node tree: JSON with, per node, "name", optional "tag", "active",
/// "position" [x, y, z], "rotation" (degrees), "scale" [x, y, z], "components" (each with a
/// "type" and its properties) and "children" (docs/template-format.md). Immutable once
/// parsed; cloned by Scene::Clone, which logs a structural key of the wrong kind (with the
/// template's name and the key's path) and leaves it out.
class Template {
  public:
    /// Parses a template; returns null and sets *error when the text is not a node tree, or
    /// when it names an unregistered component type or has a key that no node or component
    /// declares (TemplateFormat::Check), so that it never loads half right. Component types
    /// are registered before templates load. `asset` is where it came from ("Ball/2"), for
    /// log lines; the name when empty.
    static std::shared_ptr<const Template> Parse(std::string_view json, std::string name,
                                                 std::string* error = nullptr,
                                                 std::string asset = {});
    explicit Template(std::string name, std::shared_ptr<const nlohmann::ordered_json> root,
                      std::string asset = {});

    /// The name the clone's root takes (before the "(Clone)" suffix).
    const std::string& name() const { return name_; }
    const std::string& asset() const { return asset_.empty() ? name_ : asset_; }
    const nlohmann::ordered_json& root() const { return *root_; }
    /// Whether some node carries a component of this registered type name.
    bool HasComponentType(std::string_view type) const;

  private:
    std::string name_;
    std::string asset_;
    std::shared_ptr<const nlohmann::ordered_json> root_;
};

/// The properties of one component node of a template, read in Component::Deserialize.
/// Missing or mistyped keys yield the given default; numbers beyond an int's or a float's range
/// saturate. References name other nodes of the same
/// clone by a path relative to the component's node ("Panel/Ok", "../Title"), or from the
/// clone's root when the path starts with "/".
class TemplateProps {
  public:
    TemplateProps(const nlohmann::ordered_json& node, SceneObject& owner, SceneObject& cloneRoot)
        : node_(node), owner_(owner), root_(cloneRoot) {}

    bool Has(std::string_view key) const;
    bool Bool(std::string_view key, bool def = false) const;
    int Int(std::string_view key, int def = 0) const;
    float Float(std::string_view key, float def = 0) const;
    std::string String(std::string_view key, std::string def = {}) const;
    Vec2 GetVec2(std::string_view key, Vec2 def = {}) const;
    Vec3 GetVec3(std::string_view key, Vec3 def = {}) const;
    /// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1.
    Color GetColor(std::string_view key, Color def = Color::White()) const;
    std::vector<float> Floats(std::string_view key) const;
    std::vector<std::string> Strings(std::string_view key) const;
    /// A node of the clone named by the path stored under key, or null.
    SceneObject* Node(std::string_view key) const;
    std::vector<SceneObject*> Nodes(std::string_view key) const;
    template <class T>
    T* Get(std::string_view key) const;
    /// The raw JSON of a key (null JSON when absent), for components with structured data.
    const nlohmann::ordered_json& Raw(std::string_view key) const;

    SceneObject& owner() const { return owner_; }
    SceneObject* Resolve(std::string_view path) const;

    /// From now on a read of a key the type does not declare (TemplateFormat) is logged as an
    /// error: such a key could never be given, as the loader refuses templates that have it.
    void CheckReadsOf(std::string_view type, const TemplateType* declared) {
        checkedType_ = type;
        declared_ = declared;
    }

  private:
    void NoteRead(std::string_view key) const;

    const nlohmann::ordered_json& node_;
    SceneObject& owner_;
    SceneObject& root_;
    std::string_view checkedType_;
    const TemplateType* declared_ = nullptr;
};

/// Component types that templates can name, by type name.
class ComponentRegistry {
  public:
    using Factory = std::function<Component*(SceneObject&)>;
    static void Register(std::string type, Factory factory);
    template <class T>
    static void Register(std::string type);
    static Component* Create(std::string_view type, SceneObject& obj);
    static bool Has(std::string_view type);
    /// Every registered type name, sorted.
    static std::vector<std::string> Types();
};

}  // namespace rt

#include "runtime/core/SceneObject.h"

namespace rt {
template <class T>
T* TemplateProps::Get(std::string_view key) const {
    SceneObject* n = Node(key);
    return n ? n->GetComponent<T>() : nullptr;
}
template <class T>
void ComponentRegistry::Register(std::string type) {
    Register(std::move(type), [](SceneObject& o) -> Component* { return o.AddComponent<T>(); });
}
}  // namespace rt
