#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class CGBase;

/// One raw answer of the reward server: the reply kind's name ("vexa.GCLogin") and the body
/// exactly as received (UTF-8 text).
class Message {
  public:
    Message(std::string type, std::vector<std::uint8_t> payload,
            std::shared_ptr<CGBase> request = {})
        : mType(std::move(type)), mPayload(std::move(payload)), mRequest(std::move(request)) {}

    const std::string& Type() const { return mType; }
    const std::vector<std::uint8_t>& Payload() const { return mPayload; }
    /// The payload as text.
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(mPayload.data()), mPayload.size()};
    }
    /// The request this answers, when known: an answer that is no reply (a tip, text that does
    /// not read) ends that request's exchange as a failure does.
    const std::shared_ptr<CGBase>& Request() const { return mRequest; }

  private:
    std::string mType;
    std::vector<std::uint8_t> mPayload;
    std::shared_ptr<CGBase> mRequest;
};

}  // namespace vexa
