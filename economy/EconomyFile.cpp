/*
 * Reads an economy JSON file, writes a swept value into it and splits it into what the server gets
 * and what the runner keeps. LoadEconomy comes first, since it puts a named simulator file's
 * settings in place of the name; SetAtPath can then reach into them, and SplitEconomy expects an
 * object there. ParseSweep only cuts the option text apart; its values get their JSON type in
 * SetAtPath, from the value they replace. Failures come back as false with a message, and output
 * parameters may then be partly filled.
 */
#include "economy/EconomyFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace brimo::economy {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kEcpmKey = "ecpm";
constexpr const char* kAdSimulatorKey = "adSimulator";

// Parsing runs without exceptions: broken JSON gives a discarded value, which fails the object
// test like a list or a number would.
bool ReadObject(const fs::path& file, Json& into, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    into = Json::parse(text.str(), nullptr, false);
    if (!into.is_object()) {
        error = file.string() + " is not a JSON object";
        return false;
    }
    return true;
}

std::vector<std::string> Segments(const std::string& key) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(key);
    while (std::getline(in, part, '.')) parts.push_back(part);
    // getline reports no empty part after a final dot, so it is added here: "a." gives "a" and "",
    // which lets ParseSweep refuse the key.
    if (!key.empty() && key.back() == '.') parts.emplace_back();
    return parts;
}

}  // namespace

bool LoadEconomy(const fs::path& file, Json& economy, std::string& error) {
    if (!ReadObject(file, economy, error)) return false;
    if (auto it = economy.find(kAdSimulatorKey); it != economy.end() && it->is_string()) {
        const fs::path named = it->get<std::string>();
        Json settings;
        // A relative name is taken from the economy file's own folder, not from the working
        // directory.
        if (!ReadObject(named.is_absolute() ? named : file.parent_path() / named, settings, error)) {
            error = file.string() + ": \"" + kAdSimulatorKey + "\": " + error;
            return false;
        }
        *it = std::move(settings);
    }
    return true;
}

bool ReadEcpm(const Json& object, Ecpm& ecpm, std::string& error) {
    if (!object.is_object()) {
        error = std::string("\"") + kEcpmKey + "\" is not an object";
        return false;
    }
    // Resetting first makes a kind that the object does not name count as 0.
    ecpm = {};
    for (const auto& [kind, value] : object.items()) {
        double* into = kind == "rewarded"             ? &ecpm.rewarded
                       : kind == "interstitial"       ? &ecpm.interstitial
                       : kind == "image_interstitial" ? &ecpm.imageInterstitial
                       : kind == "banner_minute"      ? &ecpm.bannerMinute
                       : kind == "splash"             ? &ecpm.splash
                                                      : nullptr;
        // An unknown kind is refused rather than ignored, so a misspelt name cannot silently price
        // its ads at nothing.
        if (!into) {
            error = std::string("\"") + kEcpmKey + "\": unknown ad kind \"" + kind +
                    "\" (rewarded, interstitial, image_interstitial, banner_minute, splash)";
            return false;
        }
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
            error = std::string("\"") + kEcpmKey + "\": \"" + kind + "\" is not a number of at least 0";
            return false;
        }
        *into = value.get<double>();
    }
    return true;
}

// The key names must stay the ones ReadEcpm accepts, or its own output could not be read back.
Json EcpmJson(const Ecpm& e) {
    return Json{{"rewarded", e.rewarded},
                {"interstitial", e.interstitial},
                {"image_interstitial", e.imageInterstitial},
                {"banner_minute", e.bannerMinute},
                {"splash", e.splash}};
}

bool SplitEconomy(const Json& economy, EconomyParts& parts, std::string& error) {
    parts = {};
    // The server's part is a copy of the whole file without the two runner keys, so other settings
    // pass through unchanged.
    parts.server = economy;
    parts.server.erase(kEcpmKey);
    parts.server.erase(kAdSimulatorKey);
    std::optional<Json> ecpm;
    if (auto it = economy.find(kAdSimulatorKey); it != economy.end()) {
        if (!it->is_object()) {
            error = std::string("\"") + kAdSimulatorKey + "\" is neither a file name nor an object";
            return false;
        }
        parts.adSimulator = *it;
        if (auto e = it->find(kEcpmKey); e != it->end()) {
            ecpm = *e;
            parts.adSimulator->erase(kEcpmKey);  // the simulator has no use for it
        }
    }
    // The economy's own eCPMs come before the simulator's.
    if (auto it = economy.find(kEcpmKey); it != economy.end()) ecpm = *it;
    // One object is used whole: when the economy has its own "ecpm", kinds given only in the
    // simulator's are not merged in.
    if (ecpm) {
        Ecpm e;
        if (!ReadEcpm(*ecpm, e, error)) return false;
        parts.ecpm = e;
    }
    return true;
}

bool ParseSweep(const std::string& spec, Sweep& sweep, std::string& error) {
    // "k=1,[2,3]" gives key "k" and the texts "1" and "[2,3]"; quotes and brackets stay in the
    // texts for SetAtPath to parse.
    sweep = {};
    const auto equals = spec.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 >= spec.size()) {
        error = "--sweep needs KEY=V1,V2,... (a key of the economy file and its values)";
        return false;
    }
    sweep.key = spec.substr(0, equals);
    for (const std::string& part : Segments(sweep.key))
        if (part.empty()) {
            error = "--sweep: \"" + sweep.key + "\" is not a dotted path of keys";
            return false;
        }
    int depth = 0;
    bool quoted = false;
    std::string value;
    // The loop runs one step past the end, where a made-up comma closes the last value. A real
    // comma at the end of the text therefore leaves an empty value, which is refused.
    for (std::size_t i = equals + 1; i <= spec.size(); ++i) {
        const char c = i < spec.size() ? spec[i] : ',';
        if (quoted) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            if (c == '\\' && i + 1 < spec.size()) {
                value += c;
                value += spec[++i];
                continue;
            }
            if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            if (value.empty()) {
                error = "--sweep: an empty value in \"" + spec + "\"";
                return false;
            }
            sweep.texts.push_back(value);
            value.clear();
            continue;
        }
        value += c;
    }
    // Inside an open quote or bracket the final comma was taken as text, so the last value was not
    // stored; this test catches that.
    if (quoted || depth != 0) {
        error = "--sweep: an unclosed quote or bracket in \"" + spec + "\"";
        return false;
    }
    if (sweep.texts.size() > 100) {
        error = "--sweep: at most 100 values";
        return false;
    }
    return true;
}

bool SetAtPath(Json& economy, const std::string& key, const std::string& text, Json& value,
               std::string& error) {
    // The walk only follows what exists and creates nothing, so a misspelt key is an error and not
    // a new setting.
    Json* at = &economy;
    for (const std::string& part : Segments(key)) {
        Json* next = nullptr;
        if (at->is_object()) {
            if (auto it = at->find(part); it != at->end()) next = &*it;
        } else if (at->is_array() && !part.empty() &&
                   part.find_first_not_of("0123456789") == std::string::npos && part.size() < 10) {
            // A list is entered by index, as in "levels.0". Digits only and fewer than ten of them
            // keep stoul from throwing.
            const std::size_t index = std::stoul(part);
            if (index < at->size()) next = &(*at)[index];
        }
        if (!next) {
            error = "--sweep: the economy file has no key \"" + key + "\"";
            return false;
        }
        at = next;
    }
    if (at->is_string()) {
        // Text as it stands, or a quoted JSON string (which may hold a comma).
        const Json literal = Json::parse(text, nullptr, false);
        // For a string setting, abc and "abc" in quotes both store abc; text such as 12 stays a
        // string.
        value = literal.is_string() ? literal : Json(text);
    } else {
        value = Json::parse(text, nullptr, false);
        // The new value must have the old one's JSON type, though an integer may replace a
        // fraction and the reverse. A null accepts whatever parses.
        const bool same = at->is_number() ? value.is_number()
                          : at->is_boolean() ? value.is_boolean()
                          : at->is_array()   ? value.is_array()
                          : at->is_object()  ? value.is_object()
                                             : !value.is_discarded();
        if (value.is_discarded() || !same) {
            error = "--sweep: \"" + text + "\" is not a value of the kind \"" + key + "\" holds (" +
                    at->type_name() + ")";
            return false;
        }
    }
    *at = value;
    return true;
}

}  // namespace brimo::economy
