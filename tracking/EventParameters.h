#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VexaGames::Tracking {

/// The parameters of one tracking event: names to text values, kept in the order they were
/// added (trackers and vendors see them in that order). A name appears once; a value may be
/// absent, which the vendors that need text turn into "".
class EventParameters {
  public:
    using Entry = std::pair<std::string, std::optional<std::string>>;
    using const_iterator = std::vector<Entry>::const_iterator;

    EventParameters() = default;
    /// `EventParameters{{"position", "banner"}, {"canShow", "True"}}`; a repeated name keeps
    /// its first place and takes the later value.
    EventParameters(std::initializer_list<Entry> entries);

    /// Adds the entry, or replaces the value of an entry of that name in its place.
    void Set(std::string name, std::optional<std::string> value);
    /// Adds the entry only when the name is not there yet; true when it was added.
    bool TryAdd(std::string name, std::optional<std::string> value);

    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    /// The value slot of `name` (which may hold no value), or null when the name is not there.
    const std::optional<std::string>* Find(std::string_view name) const;
    /// The value of `name`; "" when the name is missing or its value absent.
    std::string TextOf(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const std::vector<Entry>& entries() const { return entries_; }

    /// Every entry with an absent value replaced by "".
    std::vector<std::pair<std::string, std::string>> WithEmptyForAbsent() const;
    /// The flat JSON text the trackers log and pass on (GameUtils::DictionaryToJson; absent
    /// values as "").
    std::string ToJson() const;

    friend bool operator==(const EventParameters&, const EventParameters&) = default;

  private:
    std::vector<Entry> entries_;
};

}  // namespace VexaGames::Tracking
