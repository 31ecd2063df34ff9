#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/Database.h"
#include "devserver/FaultSwitches.h"
#include "devserver/HttpReply.h"

namespace brimo::devserver {

/// The read-only JSON view of the server's state and the run-time fault switch, for a
/// developer or a test on the same machine (the server refuses these paths to other peers).
class AdminApi {
  public:
    AdminApi(Database& db, FaultSwitches& faults) : db_(db), faults_(faults) {}

    /// Every player, or only the one of `id`.
    HttpReply players(std::optional<std::int64_t> id = std::nullopt);
    /// Payout details appear masked only; the full values were never stored.
    HttpReply withdrawals();
    /// Newest first, older than `beforeId`; `kind` "event", "login" or "error" filters,
    /// `limit` caps (1..1000). Streamed a few rows at a time and cut after `kMaxAnswerBytes`,
    /// with a last row that says how many rows were left out and where to ask on. A text body
    /// that base64 says in fewer bytes than JSON (control bytes take six each there), or that is
    /// not UTF-8, is shown as "bodyBase64".
    HttpReply events(const std::optional<std::string>& kind, std::int64_t limit,
                     std::int64_t beforeId);
    static constexpr std::size_t kMaxAnswerBytes = 8 * 1024 * 1024;
    HttpReply faults();
    /// `{"path":"/api/cash/v2","kind":"delay|http500|empty|malformed|tips","count":N,
    /// "delay_ms":M}`; a count of 0 switches the path's fault off.
    HttpReply setFault(std::string_view body);

  private:
    Database& db_;
    FaultSwitches& faults_;
};

}  // namespace brimo::devserver
