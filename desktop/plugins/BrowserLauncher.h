#pragma once

#include <string>
#include <string_view>

namespace brimo {

/// Opens web pages in the user's browser with xdg-open, started directly (no shell), and only
/// for https addresses: an address is never a way to run something else.
class BrowserLauncher {
  public:
    /// An https address with a host and no spaces or control characters.
    static bool IsOpenableWebAddress(std::string_view url);
    /// Starts xdg-open for an openable address and returns at once; false (logged) when the
    /// address is refused or nothing could be started.
    static bool Open(const std::string& url);
};

}  // namespace brimo
