#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

/// The game's part of headless play scripts and the end-of-run report.
///
/// "drop": {"x": X} presses and releases the pointer at world x = X at the drop height once a
/// ball is ready; {"x": X, "level": L} first puts a ball of level L in place of the waiting
/// one. Register with `script.RegisterVerb("drop", ValidateDropAction, RunDropAction)`.

/// An error text for a malformed argument, or "".
std::string ValidateDropAction(const nlohmann::ordered_json& argument);
/// False while no ball is ready (the script waits and asks again next frame).
bool RunDropAction(const nlohmann::ordered_json& argument);

/// Adds "score", "merges", "balls", "max_level", "game_over" and "open_windows".
void AddGameReportFields(nlohmann::ordered_json& report);
