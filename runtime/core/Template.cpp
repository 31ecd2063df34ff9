#include "runtime/core/Template.h"

#include <map>
#include <nlohmann/json.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Scene.h"
#include "runtime/log/Log.h"

namespace rt {

using Json = nlohmann::ordered_json;

namespace {

const Json& NullJson() {
    static const Json null;
    return null;
}

bool NodeHasType(const Json& node, std::string_view type) {
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (const Json& c : *it)
            if (c.is_object() && c.value("type", "") == type) return true;
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const Json& ch : *it)
            if (NodeHasType(ch, type)) return true;
    return false;
}

std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> map;
    return map;
}

Vec3 ReadVec3(const Json& j, Vec3 def) {
    if (!j.is_array() || j.size() < 2) return def;
    auto f = [&](std::size_t i, float d) {
        return i < j.size() && j[i].is_number() ? j[i].get<float>() : d;
    };
    return {f(0, def.x), f(1, def.y), f(2, def.z)};
}

}  // namespace

Template::Template(std::string name, std::shared_ptr<const Json> root)
    : name_(std::move(name)), root_(std::move(root)) {}

std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string name,
                                                std::string* error) {
    auto root = std::make_shared<Json>(Json::parse(text, nullptr, false));
    if (root->is_discarded() || !root->is_object()) {
        if (error) *error = "template '" + name + "' is not a JSON object";
        return nullptr;
    }
    return std::make_shared<Template>(std::move(name), std::move(root));
}

bool Template::HasComponentType(std::string_view type) const {
    return NodeHasType(*root_, type);
}

// --- TemplateProps --------------------------------------------------------------------------

const Json& TemplateProps::Raw(std::string_view key) const {
    auto it = node_.find(key);
    return it == node_.end() ? NullJson() : *it;
}

bool TemplateProps::Has(std::string_view key) const {
    return node_.contains(key);
}

bool TemplateProps::Bool(std::string_view key, bool def) const {
    const Json& j = Raw(key);
    return j.is_boolean() ? j.get<bool>() : j.is_number() ? j.get<double>() != 0 : def;
}

int TemplateProps::Int(std::string_view key, int def) const {
    const Json& j = Raw(key);
    return j.is_number() ? j.get<int>() : def;
}

float TemplateProps::Float(std::string_view key, float def) const {
    const Json& j = Raw(key);
    return j.is_number() ? j.get<float>() : def;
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
    if (j.is_array() && j.size() >= 3) {
        auto f = [&](std::size_t i, float d) {
            return i < j.size() && j[i].is_number() ? j[i].get<float>() : d;
        };
        return {f(0, 1), f(1, 1), f(2, 1), f(3, 1)};
    }
    if (!j.is_string()) return def;
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return def;
    if (s[0] != '#') return def;
    auto byte = [&](std::size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    try {
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    } catch (const std::exception&) {
        return def;
    }
}

std::vector<float> TemplateProps::Floats(std::string_view key) const {
    std::vector<float> out;
    const Json& j = Raw(key);
    if (j.is_array())
        for (const Json& e : j)
            if (e.is_number()) out.push_back(e.get<float>());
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

SceneObject* TemplateProps::Resolve(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path == ".") return &owner_;
    if (path[0] == '/') return path.size() == 1 ? &root_ : root_.Find(path.substr(1));
    return owner_.Find(path);
}

SceneObject* TemplateProps::Node(std::string_view key) const {
    const Json& j = Raw(key);
    if (!j.is_string()) return nullptr;
    SceneObject* o = Resolve(j.get<std::string>());
    if (!o)
        Log::Warning("template reference '" + j.get<std::string>() + "' of " + owner_.name() +
                     " not found");
    return o;
}

std::vector<SceneObject*> TemplateProps::Nodes(std::string_view key) const {
    std::vector<SceneObject*> out;
    for (const std::string& p : Strings(key))
        if (SceneObject* o = Resolve(p)) out.push_back(o);
    return out;
}

// --- ComponentRegistry ----------------------------------------------------------------------

void ComponentRegistry::Register(std::string type, Factory factory) {
    Factories()[std::move(type)] = std::move(factory);
}

bool ComponentRegistry::Has(std::string_view type) {
    return Factories().contains(type);
}

Component* ComponentRegistry::Create(std::string_view type, SceneObject& obj) {
    auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : it->second(obj);
}

// --- Scene::Clone ---------------------------------------------------------------------

namespace {

struct PendingProps {
    Component* component;
    const Json* node;
};

SceneObject* Build(Scene& scene, const Json& node, SceneObject* parent, std::string name,
                   std::vector<PendingProps>& props) {
    SceneObject* obj = scene.CreateObject(std::move(name), parent);
    if (auto t = node.find("tag"); t != node.end() && t->is_string())
        obj->SetTag(t->get<std::string>());
    Transform& tr = obj->transform();
    if (auto p = node.find("position"); p != node.end()) tr.SetLocalPosition(ReadVec3(*p, {}));
    if (auto r = node.find("rotation"); r != node.end() && r->is_number())
        tr.SetLocalRotation(r->get<float>());
    if (auto s = node.find("scale"); s != node.end()) tr.SetLocalScale(ReadVec3(*s, {1, 1, 1}));
    if (auto a = node.find("active"); a != node.end() && a->is_boolean())
        obj->SetActive(a->get<bool>());

    if (auto cs = node.find("components"); cs != node.end() && cs->is_array())
        for (const Json& c : *cs) {
            std::string type = c.is_object() ? c.value("type", "") : "";
            Component* comp = ComponentRegistry::Create(type, *obj);
            if (!comp) {
                Log::Error("unknown component type '" + type + "' on " + obj->name());
                continue;
            }
            if (auto e = c.find("enabled"); e != c.end() && e->is_boolean())
                comp->SetEnabled(e->get<bool>());
            props.push_back({comp, &c});
        }
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (const Json& c : *ch) {
            if (!c.is_object()) continue;
            Build(scene, c, obj, c.value("name", "Object"), props);
        }
    return obj;
}

void Activate(Scene& scene, SceneObject& obj, void (*activate)(Scene&, Component&)) {
    if (!obj.activeInHierarchy()) return;
    for (std::size_t i = 0; i < obj.components().size(); ++i) activate(scene, *obj.components()[i]);
    for (std::size_t i = 0; i < obj.children().size(); ++i)
        Activate(scene, *obj.children()[i], activate);
}

}  // namespace

SceneObject* Scene::Clone(const Template& tpl, SceneObject* parent) {
    std::vector<PendingProps> props;
    ++building_;
    SceneObject* root = Build(*this, tpl.root(), parent, tpl.name() + "(Clone)", props);
    for (const PendingProps& p : props) {
        TemplateProps tp(*p.node, p.component->object(), *root);
        try {
            p.component->Deserialize(tp);
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "while reading template " + tpl.name());
        }
    }
    --building_;
    if (building_ == 0)
        Activate(*this, *root, [](Scene& s, Component& c) { s.ActivateComponent(c); });
    return root;
}

}  // namespace rt
