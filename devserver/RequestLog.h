#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brimo::devserver {

/// The one line logged per request: method, path, status and the player it acted for. Bodies,
/// headers and query strings never reach it, so no personal data can.
class RequestLog {
  public:
    /// Remembers the player of the request being answered on this thread.
    static void notePlayer(std::int64_t playerId);
    /// The line for the request just answered on this thread; forgets the noted player.
    static std::string line(std::string_view method, std::string_view path, int status);
};

}  // namespace brimo::devserver
