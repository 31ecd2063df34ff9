/*
 * Turns template text into an immutable JSON tree and later builds scene objects from it. Parse
 * keeps a tree only if it is a JSON object that passes TemplateFormat::Check. Scene::Clone then
 * works in three passes: Builder::Fill creates the objects and components, each component reads
 * its own node through TemplateProps, and Activate starts what is active. The passes are separate
 * so that a component can refer to a node created after it, and so that activation finds the
 * properties already read. Component types come from one process-wide factory table, which has to
 * be filled before templates are parsed or cloned.
 */
#include "runtime/core/Template.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/json/JsonText.h"
#include "runtime/log/Log.h"

namespace rt {

using Json = nlohmann::ordered_json;

namespace {

// Raw returns a reference, so an absent key needs an object that outlives the call. Null passes
// none of the getters' kind checks, which is how a missing key ends in the default.
const Json& NullJson() {
    static const Json null;
    return null;
}

// Searches depth first, a node's own components before its children, and stops at the first match.
// Entries that are not objects or have no text type are passed over.
bool NodeHasType(const Json& node, std::string_view type) {
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (const Json& c : *it)
            if (auto t = c.find("type"); c.is_object() && t != c.end() && t->is_string() &&
                                         t->get_ref<const std::string&>() == type)
                return true;
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const Json& ch : *it)
            if (NodeHasType(ch, type)) return true;
    return false;
}

// A function-local static is built on first use, so types can register during static
// initialisation in any order. The transparent std::less<> allows lookup by string_view without
// building a string, and the map's order is what sorts Types.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> map;
    return map;
}

// Numbers beyond the target type's range saturate: converting them as they are is undefined.
float ToFloat(const Json& j) {
    const double d = j.get<double>();
    // The limits are compared in double, which holds them exactly; 1e39 comes out as about 3.4e38.
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(d, -kMax, kMax));
}

int ToInt(const Json& j) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // The unsigned test comes first because is_number_integer is also true for unsigned values,
    // and one above the int64 range would turn negative when read as int64. 3000000000 comes out
    // here as 2147483647.
    if (j.is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(j.get<std::uint64_t>(), kMax));
    if (j.is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(j.get<std::int64_t>(), kMin, kMax));
    const double d = j.get<double>();
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A value such as 1e10 is
    // caught by the first comparison and never reaches the cast.
    return d >= kMax ? kMax : d <= kMin ? kMin : static_cast<int>(d);
}

float FloatAt(const Json& array, std::size_t i, float def) {
    return i < array.size() && array[i].is_number() ? ToFloat(array[i]) : def;
}

Vec3 ReadVec3(const Json& j, Vec3 def) {
    // Fewer than two entries count as no vector at all, while a missing third keeps the default's
    // z: [2, 3] with a default of {1, 1, 1} gives {2, 3, 1}.
    if (!j.is_array() || j.size() < 2) return def;
    return {FloatAt(j, 0, def.x), FloatAt(j, 1, def.y), FloatAt(j, 2, def.z)};
}

}  // namespace

Template::Template(std::string name, std::shared_ptr<const Json> root, std::string asset)
    : name_(std::move(name)), asset_(std::move(asset)), root_(std::move(root)) {}

std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string name,
                                                std::string* error, std::string asset) {
    json::Result<Json> parsed = json::ParseText(text);
    // Two failures meet here: text that does not parse, and valid JSON whose top is something
    // else, such as a list. Only the first has a parser message to add.
    if (!parsed || !parsed->is_object()) {
        if (error)
            *error = "template '" + name + "' is not a JSON object" +
                     (parsed ? std::string() : ": " + parsed.error);
        return nullptr;
    }
    // Runs while the tree is still ours to read, before it is moved into shared const storage
    // below. Any text returned refuses the whole template.
    if (std::string why = TemplateFormat::Check(*parsed.value, asset.empty() ? name : asset);
        !why.empty()) {
        if (error) *error = std::move(why);
        return nullptr;
    }
    return std::make_shared<Template>(
        std::move(name), std::make_shared<const Json>(std::move(*parsed.value)), std::move(asset));
}

bool Template::HasComponentType(std::string_view type) const {
    return NodeHasType(*root_, type);
}

// --- TemplateProps --------------------------------------------------------------------------

void TemplateProps::NoteRead(std::string_view key) const {
    // Reads go unchecked until CheckReadsOf gives a type name. After that a key passes if the type
    // declares it or if it is one that every component takes. A key that fails is only logged; the
    // read goes on and returns what the node holds.
    if (checkedType_.empty() || (declared_ && declared_->Find(key))) return;
    for (const TemplateKey& k : TemplateFormat::ComponentKeys())
        if (k.name == key) return;
    Log::Error("component type " + std::string(checkedType_) + " reads template key \"" +
               std::string(key) + "\", which it does not declare");
}

// The typed getters all come through here, so the declaration check cannot be skipped. The
// reference points into the template's tree or to the shared null, so nothing is copied and it is
// valid only while the template lives.
const Json& TemplateProps::Raw(std::string_view key) const {
    NoteRead(key);
    auto it = node_.find(key);
    return it == node_.end() ? NullJson() : *it;
}

// Tells presence, not usability: a key holding null or a value of the wrong kind still counts,
// though the typed getters would give their default for it.
bool TemplateProps::Has(std::string_view key) const {
    NoteRead(key);
    return node_.contains(key);
}

bool TemplateProps::Bool(std::string_view key, bool def) const {
    const Json& j = Raw(key);
    // Numbers are accepted too, zero as false and others as true; text such as "true" gives the
    // default.
    return j.is_boolean() ? j.get<bool>() : j.is_number() ? j.get<double>() != 0 : def;
}

int TemplateProps::Int(std::string_view key, int def) const {
    const Json& j = Raw(key);
    return j.is_number() ? ToInt(j) : def;
}

float TemplateProps::Float(std::string_view key, float def) const {
    const Json& j = Raw(key);
    return j.is_number() ? ToFloat(j) : def;
}

std::string TemplateProps::String(std::string_view key, std::string def) const {
    const Json& j = Raw(key);
    return j.is_string() ? j.get<std::string>() : def;
}

Vec2 TemplateProps::GetVec2(std::string_view key, Vec2 def) const {
    return ReadVec3(Raw(key), {def.x, def.y, 0}).xy();
}

Vec3 TemplateProps::GetVec3(std::string_view key, Vec3 def) const {
    return ReadVec3(Raw(key), def);
}

Color TemplateProps::GetColor(std::string_view key, Color def) const {
    const Json& j = Raw(key);
    // A bad or missing channel becomes 1 here, not the caller's default, so [1, 0.5, 0] is opaque.
    // A list of fewer than three entries gives def as a whole.
    if (j.is_array() && j.size() >= 3)
        return {FloatAt(j, 0, 1), FloatAt(j, 1, 1), FloatAt(j, 2, 1), FloatAt(j, 3, 1)};
    if (!j.is_string()) return def;
    return ParseHexColor(j.get_ref<const std::string&>()).value_or(def);
}

std::vector<float> TemplateProps::Floats(std::string_view key) const {
    std::vector<float> out;
    const Json& j = Raw(key);
    // Entries of other kinds are dropped, not replaced, so later ones move up: [1, "x", 3] gives
    // the two values 1 and 3.
    if (j.is_array())
        for (const Json& e : j)
            if (e.is_number()) out.push_back(ToFloat(e));
    return out;
}

std::vector<std::string> TemplateProps::Strings(std::string_view key) const {
    std::vector<std::string> out;
    const Json& j = Raw(key);
    if (j.is_array())
        for (const Json& e : j)
            if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// "/Panel/Ok" loses its slash and is searched from the clone's root, "/" alone is that root, and
// "." is the component's own node. The empty test must come first because path[0] is read further
// down.
SceneObject* TemplateProps::Resolve(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path == ".") return &owner_;
    if (path[0] == '/') return path.size() == 1 ? &root_ : root_.Find(path.substr(1));
    return owner_.Find(path);
}

SceneObject* TemplateProps::Node(std::string_view key) const {
    const Json& j = Raw(key);
    // An absent or non-text key gives null in silence; text that leads nowhere gives null with a
    // warning.
    if (!j.is_string()) return nullptr;
    SceneObject* o = Resolve(j.get<std::string>());
    if (!o)
        Log::Warning("template reference '" + j.get<std::string>() + "' of " + owner_.name() +
                     " not found");
    return o;
}

std::vector<SceneObject*> TemplateProps::Nodes(std::string_view key) const {
    std::vector<SceneObject*> out;
    // Paths that do not resolve are dropped without the warning Node gives, so the result can be
    // shorter than the stored list and its positions may not match.
    for (const std::string& p : Strings(key))
        if (SceneObject* o = Resolve(p)) out.push_back(o);
    return out;
}

// --- ComponentRegistry ----------------------------------------------------------------------

void ComponentRegistry::Register(std::string type, Factory factory) {
    // Registering a name again replaces its factory.
    Factories()[std::move(type)] = std::move(factory);
}

bool ComponentRegistry::Has(std::string_view type) {
    return Factories().contains(type);
}

std::vector<std::string> ComponentRegistry::Types() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    return out;
}

Component* ComponentRegistry::Create(std::string_view type, SceneObject& obj) {
    auto it = Factories().find(type);
    // An unknown type gives null and no log line here; Builder::Fill reports it with the template
    // and the place in it.
    return it == Factories().end() ? nullptr : it->second(obj);
}

// --- Scene::Clone ---------------------------------------------------------------------

namespace {

// A component whose properties are still to be read. Fill appends them in creation order, a node's
// components before those of its children, and Clone works through them once the whole tree
// stands.
struct PendingProps {
    Component* component;
    const Json* node;
    const std::string* type;  // in the template, which outlives the clone
};

// Reads one node into `obj`. A key of the wrong kind is logged with the template and its
// path, and read as if absent: a damaged asset must not throw through the clone.
class Builder {
  public:
    Builder(Scene& scene, const Template& tpl) : scene_(scene), tpl_(tpl) {}
    std::vector<PendingProps> props;

    // Builds one node, then its subtree by calling itself. The node's own name is not read here:
    // the caller has already used it to create obj, and for the root Clone passes an object named
    // after the template instead.
    void Fill(const Json& node, SceneObject& obj, const std::string& path) {
        if (const Json* t = Find(node, path, "tag", &Json::is_string, "a string"))
            obj.SetTag(t->get<std::string>());
        Transform& tr = obj.transform();
        if (const Json* p = Find(node, path, "position", &Json::is_array, "an array"))
            tr.SetLocalPosition(ReadVec3(*p, {}));
        if (const Json* r = Find(node, path, "rotation", &Json::is_number, "a number"))
            tr.SetLocalRotation(ToFloat(*r));
        if (const Json* sc = Find(node, path, "scale", &Json::is_array, "an array"))
            tr.SetLocalScale(ReadVec3(*sc, {1, 1, 1}));
        if (const Json* a = Find(node, path, "active", &Json::is_boolean, "a boolean"))
            obj.SetActive(a->get<bool>());

        if (const Json* cs = Find(node, path, "components", &Json::is_array, "an array"))
            for (std::size_t i = 0; i < cs->size(); ++i) {
                const Json& c = (*cs)[i];
                const std::string at = Join(path, "components", i);
                if (!c.is_object()) {
                    Bad(at, "an object");
                    continue;
                }
                const Json* t = Find(c, at, "type", &Json::is_string, "a string");
                // Find returns null both for a missing type and for one of the wrong kind. Only
                // the second has been logged, so a missing one goes on to the unknown-type error
                // below.
                if (!t && c.contains("type")) continue;  // already logged
                // Static because the address of type is stored in props and read after this loop
                // has ended.
                static const std::string kNoType;
                const std::string& type = t ? t->get_ref<const std::string&>() : kNoType;
                Component* comp = ComponentRegistry::Create(type, obj);
                if (!comp) {
                    Log::Error("unknown component type '" + type + "' on " + obj.name() +
                               " (template '" + tpl_.asset() + "', " + at + ")");
                    continue;
                }
                // Set before activation, so the component already has its enabled state when
                // Activate reaches it.
                if (const Json* e = Find(c, at, "enabled", &Json::is_boolean, "a boolean"))
                    comp->SetEnabled(e->get<bool>());
                // Reading waits because a property such as "/Title" may name a node that has not
                // been created yet.
                props.push_back({comp, &c, &type});
            }
        if (const Json* ch = Find(node, path, "children", &Json::is_array, "an array"))
            for (std::size_t i = 0; i < ch->size(); ++i) {
                const Json& c = (*ch)[i];
                const std::string at = Join(path, "children", i);
                if (!c.is_object()) {
                    Bad(at, "an object");
                    continue;
                }
                const Json* n = Find(c, at, "name", &Json::is_string, "a string");
                Fill(c, *scene_.CreateObject(n ? n->get<std::string>() : "Object", &obj), at);
            }
    }

  private:
    // Join("children[0]", "components", 2) gives "children[0].components[2]"; the root's empty
    // path adds no leading dot.
    static std::string Join(const std::string& path, const char* key, std::size_t index) {
        return (path.empty() ? "" : path + ".") + key + "[" + std::to_string(index) + "]";
    }

    void Bad(const std::string& at, const char* expected) const {
        Log::Error("template '" + tpl_.asset() + "': \"" + at + "\" must be " + expected +
                   "; ignored");
    }

    // The value under key when it is of the wanted kind; null (logged) when it is not.
    const Json* Find(const Json& node, const std::string& path, const char* key,
                     bool (Json::*kind)() const noexcept, const char* expected) const {
        // A key that holds null is present but of the wrong kind, so it is logged, unlike an
        // absent one. The pointer returned leads into the template's tree.
        auto it = node.find(key);
        if (it == node.end()) return nullptr;
        if (!((*it).*kind)()) {
            Bad((path.empty() ? "" : path + ".") + key, expected);
            return nullptr;
        }
        return &*it;
    }

    Scene& scene_;
    const Template& tpl_;
};

void Activate(Scene& scene, SceneObject& obj, void (*activate)(Scene&, Component&)) {
    // An object that is not active in the tree ends the walk for its whole subtree.
    if (!obj.activeInTree()) return;
    // Size and element are fetched anew at each step because activating a component may add
    // components or children, which could invalidate iterators. An object's components start
    // before those of its children.
    for (std::size_t i = 0; i < obj.components().size(); ++i) activate(scene, *obj.components()[i]);
    for (std::size_t i = 0; i < obj.children().size(); ++i)
        Activate(scene, *obj.children()[i], activate);
}

// Lifecycle waits while a clone is assembled; the count drops however the assembly ends.
struct BuildingScope {
    // A count and not a flag, so that a clone made during another's assembly does not end the
    // outer one's wait.
    explicit BuildingScope(int& count) : count(count) { ++count; }
    ~BuildingScope() { --count; }
    // A copy would lower the count twice for one rise.
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;
    int& count;
};

}  // namespace

SceneObject* Scene::Clone(const Template& tpl, SceneObject* parent) {
    SceneObject* root = CreateObject(tpl.name() + "(Clone)", parent);
    {
        // The inner braces end this scope before building_ is tested below; otherwise the clone
        // would see its own count and never activate.
        BuildingScope scope(building_);
        try {
            Builder builder(*this, tpl);
            builder.Fill(tpl.root(), *root, "");
            for (const PendingProps& p : builder.props) {
                TemplateProps tp(*p.node, p.component->object(), *root);
                tp.CheckReadsOf(*p.type, TemplateFormat::Of(*p.type));
                // A component that throws a std::exception is logged and keeps what it had read so
                // far, and the rest still get their turn. Anything else thrown reaches the outer
                // handler and undoes the clone.
                try {
                    p.component->Deserialize(tp);
                } catch (const std::exception& e) {
                    Log::Exception(e.what(), "while reading template " + tpl.asset());
                }
            }
        } catch (...) {
            // The scope is still open here, so building_ is still raised while Destroy is called.
            Destroy(root);  // a half-built clone never starts
            throw;
        }
    }
    // A clone made during another's assembly skips this. The outer one starts what hangs under its
    // own root once its components have been read.
    if (building_ == 0)
        Activate(*this, *root, [](Scene& s, Component& c) { s.ActivateComponent(c); });
    return root;
}

}  // namespace rt
