#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/Database.h"
#include "devserver/HttpReply.h"

namespace brimo::devserver {

/// The maker's event server and error endpoint: tracking events ("report/event"), tracker
/// logins ("report/login") and framed error reports ("/MusicError"), stored for inspection.
class Collector {
  public:
    Collector(Database& db, std::function<std::int64_t()> clock);

    /// `clientNowMs`, when given, is the time stored with the report instead of the clock's.
    HttpReply event(std::string_view body, std::optional<std::int64_t> clientNowMs = {});
    HttpReply login(std::string_view body, std::optional<std::int64_t> clientNowMs = {});
    HttpReply error(std::string_view body, std::optional<std::int64_t> clientNowMs = {});

    /// The report text inside a framed error body: the text followed by 4 zero bytes when it is
    /// short, or 2 zero bytes, the whole body's length as 32-bit big-endian, the text and 2 zero
    /// bytes once the text reaches 32764 bytes. None when the framing does not hold.
    static std::optional<std::string> unframe(std::string_view body);

  private:
    Database& db_;
    std::function<std::int64_t()> clock_;
};

}  // namespace brimo::devserver
