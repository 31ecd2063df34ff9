#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Database.h"

namespace brimo::devserver {

/// One collected report: a tracking event, a tracker login or an error report.
struct Report {
    std::int64_t id = 0;
    std::string kind;  ///< "event", "login" or "error"
    std::string name;  ///< event name, "login", or the error condition
    std::string device;
    std::string playerId;
    std::int64_t receivedMs = 0;
    std::string body;  ///< JSON text for events and logins, the decoded text for errors
};

/// Collected reports, read and written inside the caller's transaction.
class ReportStore {
  public:
    explicit ReportStore(Database::Transaction& tx) : tx_(tx) {}

    void insert(const Report& r);
    /// Newest first, from the ones older than `beforeId` on; all kinds when `kind` is empty.
    /// Rows are handed over one at a time, so that a long list of large reports is never held
    /// at once; `visit` answers false to stop.
    void each(const std::optional<std::string>& kind, std::int64_t limit, std::int64_t beforeId,
              const std::function<bool(const Report&)>& visit);
    /// How many `each` would visit.
    std::int64_t count(const std::optional<std::string>& kind, std::int64_t limit,
                       std::int64_t beforeId);

  private:
    Database::Transaction& tx_;
};

}  // namespace brimo::devserver
