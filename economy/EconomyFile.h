#pragma once

// An economy file as the runner reads it: the server's settings, and the runner's own keys
// beside them, which the server never sees: "ecpm" (what the ad networks pay) and
// "adSimulator" (the simulated network's settings for every session, inline or the name of a
// file beside the economy file, which may state the eCPMs instead).

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "economy/report/Sessions.h"

namespace brimo::economy {

struct EconomyParts {
    nlohmann::ordered_json server;                     // for brimo-devserver --economy
    std::optional<nlohmann::ordered_json> adSimulator;  // ad_simulator.json of every session
    std::optional<Ecpm> ecpm;
};

/// Reads the file; an "adSimulator" that names a file is replaced by that file's settings, so
/// that a sweep reaches into them too. False with `error` set.
bool LoadEconomy(const std::filesystem::path& file, nlohmann::ordered_json& economy,
                 std::string& error);
/// Takes the runner's keys out; false with `error` set when they are malformed.
bool SplitEconomy(const nlohmann::ordered_json& economy, EconomyParts& parts, std::string& error);
/// The eCPMs of an "ecpm" object: known kinds only, each a number of at least 0 (a missing kind
/// pays nothing).
bool ReadEcpm(const nlohmann::ordered_json& object, Ecpm& ecpm, std::string& error);
nlohmann::ordered_json EcpmJson(const Ecpm& ecpm);

/// "KEY=V1,V2,...": a dotted path and its values (split at commas outside brackets and quotes).
struct Sweep {
    std::string key;
    std::vector<std::string> texts;
};
bool ParseSweep(const std::string& spec, Sweep& sweep, std::string& error);
/// Sets the value at the dotted `key` of `economy`, read as the kind of value it replaces (a
/// number, true/false, text, or JSON for a list or object). False with `error` set when the
/// file has no such key or the text is not of its kind.
bool SetAtPath(nlohmann::ordered_json& economy, const std::string& key, const std::string& text,
               nlohmann::ordered_json& value, std::string& error);

}  // namespace brimo::economy
