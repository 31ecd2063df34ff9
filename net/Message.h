#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// One raw answer of the reward server: the reply kind's name ("vexa.GCLogin") and the body
/// exactly as received (UTF-8 text).
class Message {
  public:
    Message(std::string type, std::vector<std::uint8_t> payload)
        : mType(std::move(type)), mPayload(std::move(payload)) {}

    const std::string& Type() const { return mType; }
    const std::vector<std::uint8_t>& Payload() const { return mPayload; }
    /// The payload as text.
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(mPayload.data()), mPayload.size()};
    }

  private:
    std::string mType;
    std::vector<std::uint8_t> mPayload;
};

}  // namespace vexa
