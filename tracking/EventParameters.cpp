/*
 * Stores the parameters in a vector and finds names by linear search, which keeps the order of
 * insertion. Names stay unique because the constructor adds through Set, and both Set and TryAdd
 * look for the name before appending. ToJson builds on WithEmptyForAbsent, so the JSON holds ""
 * for an absent value.
 */
#include "tracking/EventParameters.h"

#include "platform/GameUtils.h"

namespace VexaGames::Tracking {

EventParameters::EventParameters(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) Set(e.first, e.second);
}

// Setting a=1, b=2 and then a=3 leaves a=3, b=2: the entry keeps its place.
void EventParameters::Set(std::string name, std::optional<std::string> value) {
    for (Entry& e : entries_)
        if (e.first == name) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(std::move(name), std::move(value));
}

bool EventParameters::TryAdd(std::string name, std::optional<std::string> value) {
    if (Contains(name)) return false;
    entries_.emplace_back(std::move(name), std::move(value));
    return true;
}

// The pointer leads into the vector, so adding an entry afterwards may invalidate it.
const std::optional<std::string>* EventParameters::Find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

std::string EventParameters::TextOf(std::string_view name) const {
    const std::optional<std::string>* value = Find(name);
    return value && *value ? **value : std::string();
}

std::vector<std::pair<std::string, std::string>> EventParameters::WithEmptyForAbsent() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.emplace_back(e.first, e.second.value_or(""));
    return out;
}

std::string EventParameters::ToJson() const {
    return Utils::GameUtils::DictionaryToJson(WithEmptyForAbsent());
}

}  // namespace VexaGames::Tracking
