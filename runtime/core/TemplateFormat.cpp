/*
 * Keeps the tables of keys that templates may use, and draws on them both to refuse bad templates
 * and to write the format's reference. Declare merges a type's tables into one list in a
 * process-wide map, where Of finds it. Check walks a tree with Checker, which gathers problems
 * into one text, empty when there are none. Reference prints fixed paragraphs, then the tables of
 * the types ComponentRegistry knows. Types have to be registered and declared before Check runs,
 * since an unregistered one counts as a problem.
 */
#include "runtime/core/TemplateFormat.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

namespace rt {

using Json = nlohmann::ordered_json;

namespace {

// Check looks only at the names; the other columns serve the reference. A new node key needs a row
// here and a read in Builder::Fill: without the row templates using it are refused, without the
// read it has no effect.
constexpr TemplateKey kNodeKeys[] = {
    {"name", key::Text, "\"Object\"",
     "The object's name; references and control paths use it. The root's name is the "
     "template's own, with \"(Clone)\" after it."},
    {"tag", key::Text, "\"\"", "The object's tag (\"MainCamera\" marks the main camera)."},
    {"active", key::Bool, "true", "Whether the object itself is active."},
    {"position", "[x, y] or [x, y, z]", "[0, 0, 0]", "Local position."},
    {"rotation", key::Number, "0", "Local rotation about the view axis, degrees."},
    {"scale", "[x, y] or [x, y, z]", "[1, 1, 1]", "Local scale."},
    {"components", "[component, …]", "[]",
     "The object's components in order, each an object with \"type\" and its keys."},
    {"children", "[node, …]", "[]", "Child nodes, in order."},
};

// Accepted on every component whatever its type, and let through by TemplateProps::NoteRead as
// well.
constexpr TemplateKey kComponentKeys[] = {
    {"type", key::Text, "", "The component type, one of those below. Required."},
    {"enabled", key::Bool, "true", "Whether the component starts enabled."},
};

// Separate from the factory table, so a type can be registered without being declared. Pointers
// into the map stay valid as other types are added, since std::map does not move its elements.
std::map<std::string, TemplateType, std::less<>>& Declared() {
    static std::map<std::string, TemplateType, std::less<>> map;
    return map;
}

bool Has(TemplateKeys keys, std::string_view name) {
    for (const TemplateKey& k : keys)
        if (k.name == name) return true;
    return false;
}

// Collects the problems of one tree; stops looking after a few.
class Checker {
  public:
    explicit Checker(std::string_view asset) : asset_(asset) {}
    // Limits the problems spelled out, not those counted.
    static constexpr int kShown = 5;

    // Carries two places down the tree: path is made of names, at is the position in the JSON. For
    // "Ok", first child of the root's first child "Panel", they are "/Panel/Ok" and
    // "children[0].children[0]".
    void Node(const Json& node, const std::string& path, const std::string& at) {
        if (!node.is_object()) return;  // a node of the wrong kind is the clone's to report
        for (const auto& [key, value] : node.items())
            if (!Has(kNodeKeys, key)) Problem(path, at, "", "unknown key \"" + key + "\"");
        if (auto cs = node.find("components"); cs != node.end() && cs->is_array())
            for (std::size_t i = 0; i < cs->size(); ++i) Component((*cs)[i], path, at, i);
        if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
            for (std::size_t i = 0; i < ch->size(); ++i) {
                const Json& child = (*ch)[i];
                // The name Builder::Fill gives an unnamed child, so the path matches the object it
                // would become.
                std::string name = "Object";
                if (child.is_object())
                    if (auto n = child.find("name"); n != child.end() && n->is_string())
                        name = n->get<std::string>();
                // The root's path is already a slash; adding another would give "//Panel".
                Node(child, (path == "/" ? "/" : path + "/") + name, Join(at, "children", i));
            }
    }

    std::string Result() const {
        if (problems_.empty()) return "";
        std::string out = "template '" + std::string(asset_) + "': ";
        for (std::size_t i = 0; i < problems_.size(); ++i) out += (i ? "; " : "") + problems_[i];
        // With 7 problems, five are listed and the text ends in "; and 2 more".
        if (count_ > kShown) out += "; and " + std::to_string(count_ - kShown) + " more";
        return out;
    }

  private:
    static std::string Join(const std::string& at, const char* key, std::size_t index) {
        return (at.empty() ? "" : at + ".") + key + "[" + std::to_string(index) + "]";
    }

    void Component(const Json& c, const std::string& path, const std::string& at,
                   std::size_t index) {
        if (!c.is_object()) return;
        const std::string where = Join(at, "components", index);
        auto t = c.find("type");
        if (t == c.end() || !t->is_string()) return;  // the clone reports a missing type
        const std::string& type = t->get_ref<const std::string&>();
        // Without a known type there is no list to judge the keys by, so the type alone is
        // reported.
        if (!ComponentRegistry::Has(type)) {
            Problem(path, where, "", "unknown component type \"" + type + "\"");
            return;
        }
        // Null for a type registered but never declared, which is then held to the common
        // component keys.
        const TemplateType* declared = TemplateFormat::Of(type);
        for (const auto& [key, value] : c.items())
            if (!Has(kComponentKeys, key) && !(declared && declared->Find(key)))
                Problem(path, where, type, "unknown key \"" + key + "\"");
    }

    void Problem(const std::string& path, const std::string& at, const std::string& type,
                 const std::string& what) {
        // Counts before giving up, so the walk goes on past the limit and Result can state how
        // many problems were left out.
        if (++count_ > kShown) return;
        std::string place = "node \"" + path + "\"";
        if (!type.empty()) place += ", " + type + " component";
        if (!at.empty()) place += " (" + at + ")";
        problems_.push_back(place + ": " + what);
    }

    std::string_view asset_;
    std::vector<std::string> problems_;
    int count_ = 0;
};

// Markdown table cells must not break the row.
std::string Cell(std::string_view text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

// A default written as a value is shown as code; one told in words is not.
std::string Fallback(std::string_view text) {
    if (text.empty()) return "–";
    // Judged by the first character: 0.5, [0, 0] and quoted text are values, as are the words true
    // and false. Empty text has already returned, so text[0] exists.
    const bool literal =
        std::string_view("\"[-0123456789").find(text[0]) != std::string_view::npos ||
        text == "true" || text == "false";
    return literal ? "`" + Cell(text) + "`" : Cell(text);
}

void Table(std::string& out, TemplateKeys keys) {
    out += "| key | value | absent | meaning |\n|---|---|---|---|\n";
    for (const TemplateKey& k : keys)
        out += "| `" + std::string(k.name) + "` | " + Cell(k.kind) + " | " + Fallback(k.fallback) +
               " | " + Cell(k.meaning) + " |\n";
}

}  // namespace

// The pointer leads into keys, so it lasts only until the type is declared again.
const TemplateKey* TemplateType::Find(std::string_view key) const {
    for (const TemplateKey& k : keys)
        if (k.name == key) return &k;
    return nullptr;
}

// Copying a TemplateKey copies its string_views, not the text behind them. That text must live as
// long as the declaration does, as string literals do; about is copied in full.
void TemplateFormat::Declare(std::string type, std::string_view about,
                             std::initializer_list<TemplateKeys> tables) {
    // type is copied here because it is still needed as the map key at the end. Merging keeps the
    // first position of a repeated key: tables (a, b) and (b, c) give a, b, c, with b's row taken
    // from the second.
    TemplateType t{type, std::string(about), {}};
    // A later table's key of the same name (a class's own default) replaces the base's.
    for (TemplateKeys table : tables)
        for (const TemplateKey& k : table)
            if (auto it = std::find_if(t.keys.begin(), t.keys.end(),
                                       [&](const TemplateKey& e) { return e.name == k.name; });
                it != t.keys.end())
                *it = k;
            else
                t.keys.push_back(k);
    Declared()[std::move(type)] = std::move(t);
}

const TemplateType* TemplateFormat::Of(std::string_view type) {
    auto it = Declared().find(type);
    return it == Declared().end() ? nullptr : &it->second;
}

TemplateKeys TemplateFormat::NodeKeys() {
    return kNodeKeys;
}

TemplateKeys TemplateFormat::ComponentKeys() {
    return kComponentKeys;
}

// The root starts as "/" in names and as nothing in the JSON place, so problems on the root itself
// show no place in brackets.
std::string TemplateFormat::Check(const Json& root, std::string_view asset) {
    Checker checker(asset);
    checker.Node(root, "/", "");
    return checker.Result();
}

std::string TemplateFormat::Reference() {
    std::string out;
    // These paragraphs put into words what Checker, Builder and TemplateProps do, so a change to
    // the rules there needs a change here.
    out +=
        "# The template format\n\n"
        "<!-- Written by brimo_template_reference from the loader's key tables; a test keeps "
        "the two the same. -->\n\n"
        "A template is a JSON node tree stored as an asset (`assets/UI/MainWindow.json` is the "
        "template `UI/MainWindow`). Cloning it makes one scene object per node. The loader "
        "refuses a template that has a key no node or component declares, or names a "
        "component type nobody registered: the log names the asset, the node (its path of "
        "names from the root, `/`, and its place in the JSON) and the key. A key of the "
        "wrong kind is logged when the template is cloned and read as if absent.\n\n"
        "Values: a colour is `\"#RRGGBB\"`, `\"#RRGGBBAA\"` or `[r, g, b, a]` in 0..1; a "
        "node path names another node of the same clone, relative to the component's node "
        "(`\"Panel/Ok\"`, `\"../Title\"`, `\".\"` for the node itself) or from the clone's "
        "root when it starts with `/`; a sprite name is an asset path or a generated "
        "picture (`\"proc:disc?color=#FF8800&radius=64\"`); a curve lists (time, value, in-slope, "
        "out-slope) groups flat; texts in a choice are matched exactly.\n\n"
        "## Node\n\n";
    Table(out, kNodeKeys);
    out += "\nEvery component takes:\n\n";
    Table(out, kComponentKeys);
    out += "\n## Component types\n\n";
    // Taken from the registry, not from the declarations: a registered type without a declaration
    // still gets a section, and a declared one that is not registered gets none.
    const std::vector<std::string> types = ComponentRegistry::Types();
    for (const std::string& name : types) {
        std::string anchor = name;
        // Common Markdown renderers make heading anchors lower case, so the links must be too. The
        // cast to unsigned char is needed because tolower is undefined for negative values other
        // than EOF.
        for (char& c : anchor) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += "[" + name + "](#" + anchor + ") · ";
    }
    // Cuts the last separator, 4 bytes in UTF-8: two spaces and a middle dot of two bytes. Without
    // types there is no separator, and the cut would eat into the heading above.
    if (!types.empty()) out.resize(out.size() - 4);
    out += "\n";
    for (const std::string& name : types) {
        out += "\n### " + name + "\n\n";
        const TemplateType* t = Of(name);
        if (t && !t->about.empty()) out += t->about + "\n\n";
        // An empty list would print a table header with no rows, so a sentence takes its place.
        if (!t || t->keys.empty())
            out += "No keys of its own.\n";
        else
            Table(out, t->keys);
    }
    return out;
}

}  // namespace rt
