/*
 * Keeps one process-wide table of layers, where a layer's index is its drawing position and its ID
 * is a separate number. Layers are appended and never removed or reordered, so positions and IDs
 * stay fixed once given. Lookups scan the table by name or by ID, and both Add overloads check it
 * first to keep names and IDs unique.
 */
#include "runtime/render/SortingLayer.h"

#include <algorithm>

namespace rt {
namespace {

struct Layer {
    std::string name;
    int id;
};

// In drawing order; a layer's value is its index.
std::vector<Layer>& layers() {
    static std::vector<Layer> l{{"Default", SortingLayer::kDefaultID}};
    return l;
}

const Layer* ByName(std::string_view name) {
    for (const Layer& l : layers())
        if (l.name == name) return &l;
    return nullptr;
}

int IndexOfID(int id) {
    const auto& l = layers();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

int SortingLayer::Add(std::string_view name) {
    if (name.empty()) return kDefaultID;
    if (const Layer* l = ByName(name)) return l->id;
    int next = 0;
    // One above the highest ID in use, as chosen IDs may leave gaps: with IDs 0 and 7 the next is
    // 8, though its position is 2.
    for (const Layer& l : layers()) next = std::max(next, l.id + 1);
    layers().push_back({std::string(name), next});
    return next;
}

bool SortingLayer::Add(std::string_view name, int id) {
    const Layer* named = ByName(name);
    const int at = IndexOfID(id);
    // Repeating an existing name and ID pair succeeds without adding anything.
    if (named) return named->id == id;
    if (at >= 0 || name.empty()) return false;
    layers().push_back({std::string(name), id});
    return true;
}

int SortingLayer::NameToID(std::string_view name) {
    const Layer* l = ByName(name.empty() ? "Default" : name);
    return l ? l->id : -1;
}

// The reference points into the table, and adding a layer may move its entries, so copy the name
// if it must outlast that.
const std::string& SortingLayer::IDToName(int id) {
    const int i = IndexOfID(id);
    return layers()[i >= 0 ? static_cast<std::size_t>(i) : 0].name;
}

int SortingLayer::GetLayerValueFromID(int id) {
    const int i = IndexOfID(id);
    return i >= 0 ? i : 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    const int id = NameToID(name);
    return id >= 0 ? GetLayerValueFromID(id) : 0;
}

bool SortingLayer::IsValid(int id) {
    return IndexOfID(id) >= 0;
}

std::vector<std::string> SortingLayer::Names() {
    std::vector<std::string> out;
    for (const Layer& l : layers()) out.push_back(l.name);
    return out;
}

}  // namespace rt
