#pragma once

#include <string>
#include <string_view>

namespace VexaGames::Net {

/// A fire-and-forget reporter: frames a payload and posts it from a worker of the thread
/// pool; the answer is ignored and the caller never waits.
class HttpReport {
  public:
    virtual ~HttpReport() = default;

    /// The server's base address.
    std::string severUrl;
    /// Request time limit in milliseconds.
    int timeOut = 5000;

    /// Frames `payload` and posts it to `url`.
    void HttpPost(const std::string& url, std::string_view payload, int timeOut);

    /// The framed body for a text of L bytes: below 32 768 bytes in all, the text and 4 zero
    /// bytes (L + 4); otherwise 2 zero bytes, L + 8 as a 32-bit big-endian number, the text
    /// and 2 zero bytes (L + 8).
    static std::string FrameBody(std::string_view payload);
    /// What HttpPost does, for callers without an instance.
    static void PostFramed(const std::string& url, std::string_view payload, int timeOut);
};

}  // namespace VexaGames::Net
