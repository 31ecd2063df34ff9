#pragma once

namespace vexa {

/// The withdrawal the gold window chose: gold (50) or that much money (100, 200).
enum class GoldInfoCashType { One = 50, Two = 100, Three = 200 };

/// The gold window. It comes with the gold coins; until then it only holds the choice that
/// the cash window reads.
class GoldInfoWindow {
  public:
    static inline vexa::GoldInfoCashType GoldInfoCashType = vexa::GoldInfoCashType::One;
};

}  // namespace vexa
