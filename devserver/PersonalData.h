#pragma once

#include <string>
#include <string_view>

namespace brimo::devserver {

/// Masked forms of payout details: enough to recognise an entry, not enough to use it.
/// The full values are neither stored nor logged anywhere.
class PersonalData {
  public:
    /// First character kept, every other one replaced by "*" ("张三丰" → "张**").
    static std::string maskName(std::string_view name);
    /// First 3 and last 4 digits kept for numbers of 8 or more characters, else all hidden.
    static std::string maskPhone(std::string_view phone);
    /// An e-mail keeps its first character and its domain, anything else its first 2 and
    /// last 2 characters when it has 7 or more; shorter accounts are hidden completely.
    static std::string maskAccount(std::string_view account);
    /// Whether `text` is well-formed UTF-8.
    static bool isUtf8(std::string_view text);
};

}  // namespace brimo::devserver
