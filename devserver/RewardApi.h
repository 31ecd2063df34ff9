#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/Database.h"
#include "devserver/Economy.h"
#include "devserver/HttpReply.h"

namespace brimo::devserver {

/// The eight reward-server exchanges: a JSON request in, the matching reply record out.
/// Balances live here, never on the device; each request runs in one transaction.
class RewardApi {
  public:
    RewardApi(Database& db, Economy& economy, std::function<std::int64_t()> clock);

    /// The request paths served, relative to the base URL ("login/v2", "look/ad/v2", ...).
    static const std::vector<std::string>& paths();

    /// Answers one request. `gamePackage` and `device` are the request's "gamePackage" and
    /// "deviceudid" headers (empty when absent); `clientNowMs`, when given, is the request's
    /// time instead of the clock's.
    HttpReply handle(std::string_view path, std::string_view gamePackage, std::string_view device,
                     std::string_view body, std::optional<std::int64_t> clientNowMs = {});

  private:
    Database& db_;
    Economy& economy_;
    std::function<std::int64_t()> clock_;
};

}  // namespace brimo::devserver
