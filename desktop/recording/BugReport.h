#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/recording/SessionRecording.h"

namespace brimo::recording {

/// Replaces what could carry payout details before a recording leaves the machine: text typed
/// while an input field had the focus (each digit becomes 0, every other character x, so the
/// form's own rules still see as many characters of each kind), the letter and digit keys
/// pressed meanwhile (X and 0), texts under payout names in the settings and in JSON answers
/// (masked alike; other values keep their kind). Everything else stays, so the bundle still
/// replays; where the typed details themselves mattered, its replay may differ there.
void MaskPayoutDetails(Recording& recording);

/// The settings as JSON {key: value}, with texts under payout names masked, in JSON texts too.
Json MaskedSettings(const Json& settingsEntries);

/// What goes into a bundle.
struct BugReportParts {
    /// The recording so far (null `end`: the copy gets `end`); none with an empty header.
    Recording recording;
    Json end;
    /// brimo.log and where this run's lines start in it.
    std::filesystem::path log;
    std::uintmax_t logFrom = 0;
    /// Draws the picture into the file given.
    std::function<bool(const std::filesystem::path&)> picture;
    /// The settings as the store holds them now ([key, kind, value] entries).
    Json settings;
    Json report;
    Json about;
};

/// Writes the bundle into the folder `dir` (made if missing): recording.brimorec, brimo.log,
/// screenshot.png, settings.json, report.json, about.json. False with `error` set when a part
/// cannot be written.
bool WriteBugReportBundle(const std::filesystem::path& dir, BugReportParts parts,
                          std::string& error);

}  // namespace brimo::recording
