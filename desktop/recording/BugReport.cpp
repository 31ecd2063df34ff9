/*
 * Gathers a run's recording, log, settings, reports and picture in one folder, masking payout
 * texts on the way. The recording and the settings share the same masking helpers, which go by an
 * event's focus flag for typed input and by the journal's payout names for JSON.
 * WriteBugReportBundle works through the parts in order and stops at the first failure it reports,
 * leaving the files written so far in place.
 */
#include "desktop/recording/BugReport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "desktop/AnalyticsJournal.h"
#include "runtime/input/Input.h"

namespace brimo::recording {

namespace {

// One character per code point: the digits as 0, the rest as x.
std::string MaskText(const std::string& text) {
    // Counts characters, not bytes: "Zoë 42" becomes "xxxx00", the two bytes of "ë" giving a
    // single x.
    std::string out;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte of the code point before
        out += c >= '0' && c <= '9' ? '0' : 'x';
    }
    return out;
}

std::uint8_t MaskKey(std::uint8_t key) {
    const auto a = static_cast<std::uint8_t>(rt::KeyCode::A);
    const auto z = static_cast<std::uint8_t>(rt::KeyCode::Z);
    const auto d0 = static_cast<std::uint8_t>(rt::KeyCode::Alpha0);
    const auto d9 = static_cast<std::uint8_t>(rt::KeyCode::Alpha9);
    // The range tests rely on the letters, and likewise the digits, having consecutive key codes.
    if (key >= a && key <= z) return static_cast<std::uint8_t>(rt::KeyCode::X);
    if (key >= d0 && key <= d9) return d0;
    return key;
}

void MaskKeys(std::vector<std::uint8_t>& keys) {
    for (std::uint8_t& k : keys) k = MaskKey(k);
    // Masking can make keys equal: A, B and 7 become X, X and 0. Sorting brings equal codes
    // together, since unique removes only neighbours, and leaves each key listed once.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// Texts under payout names masked at any depth; every value keeps its kind, so what reads
// the value (a configuration's switch named like a phone) reads it still.
Json MaskJson(Json value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            it.value() = it.value().is_string() && AnalyticsJournal::IsPayoutName(it.key())
                             ? Json(MaskText(it.value().get<std::string>()))
                             : MaskJson(std::move(it.value()));
    } else if (value.is_array()) {
        for (auto& element : value) element = MaskJson(std::move(element));
    }
    return value;
}

// A JSON text with its payout texts masked; anything else as it was, byte for byte.
std::string MaskJsonText(const std::string& text) {
    // With exceptions off, text that is not JSON parses to a discarded value, which is neither
    // object nor array and so returns unchanged, as a bare number or string does.
    Json parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_object() && !parsed.is_array()) return text;
    Json masked = MaskJson(parsed);
    // dump() would lay the text out anew, so the original is returned when masking changed
    // nothing.
    return masked == parsed ? text : masked.dump();
}

}  // namespace

Json MaskedSettings(const Json& entries) {
    Json out = Json::object();
    if (!entries.is_array()) return out;
    for (const Json& e : entries) {
        // Entries are [key, kind, value]; others are skipped. If a key comes twice, the later
        // value wins.
        if (!e.is_array() || e.size() != 3 || !e[0].is_string()) continue;
        const std::string key = e[0].get<std::string>();
        if (!e[2].is_string())
            out[key] = e[2];
        else if (AnalyticsJournal::IsPayoutName(key))
            out[key] = MaskText(e[2].get<std::string>());
        else
            out[key] = MaskJsonText(e[2].get<std::string>());
    }
    return out;
}

void MaskPayoutDetails(Recording& recording) {
    // Where the header has no "settings", indexing adds a null, which the array test passes over.
    Json& settings = recording.header["settings"];
    if (settings.is_array()) {
        const Json masked = MaskedSettings(settings);
        // Looking up a missing key in a const JSON object is undefined, so this test must stay the
        // same as the one in MaskedSettings: it ensures the key is there.
        for (Json& e : settings)
            if (e.is_array() && e.size() == 3 && e[0].is_string()) e[2] = masked[e[0].get<std::string>()];
    }
    for (Frame& f : recording.frames)
        for (Event& e : f.events) {
            // Input outside a field stays as recorded, because the replay needs the real keys.
            if (auto* t = std::get_if<Typed>(&e); t && t->inField) {
                t->text = MaskText(t->text);
            } else if (auto* d = std::get_if<KeysDown>(&e); d && d->inField) {
                MaskKeys(d->keys);
            } else if (auto* h = std::get_if<KeysHeld>(&e); h && h->inField) {
                MaskKeys(h->keys);
            } else if (auto* a = std::get_if<HttpAnswer>(&e)) {
                a->body = MaskJsonText(a->body);
            } else if (auto* b = std::get_if<HttpBlocking>(&e)) {
                b->body = MaskJsonText(b->body);
            }
        }
}

bool WriteBugReportBundle(const std::filesystem::path& dir, BugReportParts parts,
                          std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    if (!parts.recording.header.empty()) {
        // The parts came by value, so completing and masking this recording leaves the caller's
        // own untouched.
        if (parts.recording.end.is_null()) parts.recording.end = parts.end;
        MaskPayoutDetails(parts.recording);
        if (!WriteFile(dir / "recording.brimorec", parts.recording, error)) return false;
    }

    // This run's lines of the log only; it is appended to run after run.
    {
        std::ifstream in(parts.log, std::ios::binary);
        std::ofstream out(dir / "brimo.log", std::ios::binary | std::ios::trunc);
        if (in) {
            // Skips what earlier runs wrote: with logFrom 5000, copying starts at byte 5000.
            // Without a readable log the bundle gets an empty brimo.log and carries on.
            in.seekg(static_cast<std::streamoff>(parts.logFrom));
            out << in.rdbuf();
        }
    }
    auto writeJson = [&](const char* name, const Json& value) {
        std::ofstream out(dir / name, std::ios::trunc);
        out << value.dump(2) << '\n';
        // A stream that could not be opened stays failed, so this one test covers opening as well
        // as writing.
        if (!out) {
            error = "cannot write " + (dir / name).string();
            return false;
        }
        return true;
    };
    if (!writeJson("settings.json", MaskedSettings(parts.settings)) ||
        !writeJson("report.json", parts.report) || !writeJson("about.json", parts.about))
        return false;
    // The picture is optional: with no function set, the bundle counts as complete without it.
    if (parts.picture && !parts.picture(dir / "screenshot.png")) {
        error = "cannot draw the picture " + (dir / "screenshot.png").string();
        return false;
    }
    return true;
}

}  // namespace brimo::recording
