/*
 * Keeps scene-loaded listeners in one process-wide list, each under an increasing id that starts
 * at 1.
 */
#include "ui_framework/SceneLoaded.h"

#include <utility>
#include <vector>

namespace vexa::uiframework {
namespace {

struct Entry {
    int id;
    SceneLoaded::Listener listener;
};

std::vector<Entry>& Listeners() {
    static std::vector<Entry> list;
    return list;
}

int nextId = 0;

}  // namespace

int SceneLoaded::AddListener(Listener listener) {
    Listeners().push_back({++nextId, std::move(listener)});
    return nextId;
}

void SceneLoaded::RemoveListener(int id) {
    std::erase_if(Listeners(), [id](const Entry& e) { return e.id == id; });
}

void SceneLoaded::Notify() {
    // Iterates a copy, since a listener that adds or removes one would invalidate iterators into
    // the live list.
    const std::vector<Entry> snapshot = Listeners();
    for (const Entry& e : snapshot)
        if (e.listener) e.listener();
}

}  // namespace vexa::uiframework
