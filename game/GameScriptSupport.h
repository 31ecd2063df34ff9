#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

/// The game's part of headless play scripts and the end-of-run report.
///
/// "drop": {"x": X} presses and releases the pointer at world x = X at the drop height once a
/// ball is ready; {"x": X, "level": L} first puts a ball of level L in place of the waiting
/// one. Register with `script.RegisterVerb("drop", ValidateDropAction, RunDropAction)`.

/// An error text for a malformed argument, or "".
std::string ValidateDropAction(const nlohmann::ordered_json& argument);
/// Presses and releases once the board would take it: false while it would not (no ball
/// ready, a red packet, a window or a control over the point; the caller asks again next
/// frame). While the game is over the drop is skipped with a warning (true).
bool RunDropAction(const nlohmann::ordered_json& argument);
enum class DropAttempt { Pressed, NotNow, GameOver };
/// RunDropAction with its outcome told apart: pressed, not now, or skipped as the game is over.
DropAttempt TryDropAction(const nlohmann::ordered_json& argument);
/// Balls the board took from the pointer in this run.
std::int64_t DropsTaken();

/// Adds "drops", "score", "merges", "balls", "max_level", "game_over" and "open_windows".
void AddGameReportFields(nlohmann::ordered_json& report);
