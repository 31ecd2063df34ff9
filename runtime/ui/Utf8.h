#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt::utf8 {

/// Decodes the code point starting at `pos` and advances `pos` past it. Malformed bytes
/// decode as U+FFFD one byte at a time, so a broken string never stalls a loop.
char32_t Next(std::string_view text, std::size_t& pos);
/// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t cp);
/// Number of code points (what a player counts as characters).
std::size_t Length(std::string_view text);
/// Removes the last code point; false when the text was empty.
bool PopBack(std::string& text);
/// The first `count` code points.
std::string_view Prefix(std::string_view text, std::size_t count);

}  // namespace rt::utf8
