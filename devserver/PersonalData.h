#pragma once

#include <string>
#include <string_view>

namespace brimo::devserver {

/// Masked forms of payout details: enough to recognise an entry, not enough to use it.
/// The full values are neither stored nor logged anywhere.
class PersonalData {
  public:
    /// First character kept, every other one replaced by "*" ("张三丰" → "张**"); a name of
    /// one character is hidden completely.
    static std::string maskName(std::string_view name);
    /// First 3 and last 4 digits kept for numbers of 11 or more characters, else all hidden.
    static std::string maskPhone(std::string_view phone);
    /// An e-mail keeps its domain and, when its local part has 2 or more characters, the first
    /// of them; anything else keeps its first 2 and last 2 characters when it has 7 or more.
    /// Shorter ones are hidden completely.
    static std::string maskAccount(std::string_view account);
    /// A device or advertising identifier: first 2 and last 2 characters kept when it has 8 or
    /// more, else all hidden.
    static std::string maskIdentifier(std::string_view id);
    /// Whether `text` is well-formed UTF-8.
    static bool isUtf8(std::string_view text);
    /// A payout field as typed, without its leading and trailing spaces (any Unicode space,
    /// the byte-order mark and zero-width marks included); "" when nothing is left, or when it
    /// holds a control character or is no UTF-8: such a field is not filled in.
    static std::string payoutText(std::string_view typed);
};

}  // namespace brimo::devserver
