#pragma once

#include <string>

namespace brimo {

/// Looks at the assets folder before the game starts. Returns "" when the game can run, or a
/// message naming the first file it cannot run without (a ball template, the window root or
/// one of the game's windows missing or unreadable, a string table that would fail to load,
/// no assets folder at all). Missing optional assets (merge bursts, the window mask, the
/// build and built-in game configuration, sounds) are logged as warnings and played without.
/// Needs the platform bridge, which reports the language a string table is read in.
std::string CheckGameAssets();

}  // namespace brimo
