#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vexa::money {

/// Money inside the reward layer: whole cents (fen), as the server counts it. The wire and the
/// settings store speak yuan (dollars abroad) as floats; amounts are turned into cents once, at
/// that boundary, so that sums and comparisons never drift.
using Cents = std::int64_t;

/// The nearest whole cent of an amount in yuan.
inline Cents FromYuan(double yuan) {
    return std::isfinite(yuan) ? static_cast<Cents>(std::llround(yuan * 100.0)) : 0;
}

/// The amount in yuan as the settings store and the wire keep it.
inline float ToYuan(Cents cents) {
    return static_cast<float>(static_cast<double>(cents) / 100.0);
}

/// The default text form of the amount in yuan: no trailing zeros, no point for whole amounts
/// ("0", "3.5", "12.3", "0.07", "100").
inline std::string Text(Cents cents) {
    const Cents whole = std::llabs(cents) / 100;
    const Cents part = std::llabs(cents) % 100;
    std::string text = (cents < 0 ? "-" : "") + std::to_string(whole);
    if (part == 0) return text;
    text += '.';
    text += static_cast<char>('0' + part / 10);
    if (part % 10 != 0) text += static_cast<char>('0' + part % 10);
    return text;
}

/// The amount in yuan with two decimals ("12.30", "0.07").
inline std::string Fixed2(Cents cents) {
    const Cents part = std::llabs(cents) % 100;
    return (cents < 0 ? "-" : "") + std::to_string(std::llabs(cents) / 100) + "." +
           static_cast<char>('0' + part / 10) + static_cast<char>('0' + part % 10);
}

/// An amount with its currency as the variant shows it: "12.3元" in the domestic variant,
/// "$12.3" abroad; `fixed2` gives two decimals ("12.30元", "$12.30").
inline std::string Shown(Cents cents, bool abroad, bool fixed2 = false) {
    const std::string amount = fixed2 ? Fixed2(cents) : Text(cents);
    return abroad ? "$" + amount : amount + "元";
}

}  // namespace vexa::money
