#pragma once

#include <cstddef>
#include <string>

namespace brimo {

/// `text` in lines of at most `columns` characters: broken at a space, else after a '/' of a
/// path, else where the line is full. Line breaks already in `text` stay.
std::string WrapLines(const std::string& text, std::size_t columns);

/// Shows why the game cannot start in an error dialog no wider than the screen: whoever
/// started it from a desktop reads no terminal.
void ShowStartupError(const std::string& message);

}  // namespace brimo
