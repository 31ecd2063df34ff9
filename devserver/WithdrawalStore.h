#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Database.h"

namespace brimo::devserver {

/// One accepted payout order. Only masked forms of the payout details are ever stored.
struct Withdrawal {
    std::string uuid;
    std::int64_t playerId = 0;
    std::string kind;  ///< "cash" (amount in cents) or "gold" (amount in gold)
    std::int64_t amount = 0;
    std::int64_t createdMs = 0;
    std::string nameMasked;
    std::string accountMasked;
    std::string phoneMasked;
};

/// Withdrawal orders, read and written inside the caller's transaction.
class WithdrawalStore {
  public:
    explicit WithdrawalStore(Database::Transaction& tx) : tx_(tx) {}

    void insert(const Withdrawal& w);
    /// The newest order of `kind` of the player, if any.
    std::optional<Withdrawal> last(std::int64_t playerId, const std::string& kind);
    /// Newest first.
    std::vector<Withdrawal> all(std::int64_t limit);

  private:
    Database::Transaction& tx_;
};

}  // namespace brimo::devserver
