#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa::redpacket {

/// What a payout field holds once its invisible edges are gone: the text without leading and
/// trailing spaces (any Unicode space, the byte-order mark and zero-width marks included).
/// Nothing when that leaves no text, or when the text holds a control character or bytes
/// that are no UTF-8: such a field counts as not filled in.
std::optional<std::string> PayoutText(std::string_view typed);

}  // namespace vexa::redpacket
