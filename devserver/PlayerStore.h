#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "devserver/Database.h"
#include "devserver/Player.h"

namespace brimo::devserver {

/// Player rows, read and written inside the caller's transaction.
class PlayerStore {
  public:
    /// First player id handed out; later ones count up from it.
    static constexpr std::int64_t kFirstId = 100001;

    explicit PlayerStore(Database::Transaction& tx) : tx_(tx) {}

    std::optional<Player> findById(std::int64_t id);
    std::optional<Player> findByDevice(std::string_view device);
    Player create(std::string_view device, std::string_view gamePackage, std::int64_t nowMs);

    /// The player a request speaks for: the one named by `userId` only when it was created on
    /// `device`, else the one of `device`, else a new one. A request can therefore never act
    /// for another device's player by naming its id.
    Player resolve(std::int64_t userId, std::string_view device, std::string_view gamePackage,
                   std::int64_t nowMs);

    void save(const Player& player);
    /// The number of tips draws `device` has had so far, counting this one.
    std::int64_t takeTipsDraw(std::string_view device);
    std::vector<Player> all();

  private:
    Database::Transaction& tx_;
};

}  // namespace brimo::devserver
