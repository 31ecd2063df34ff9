/*
 * Wraps a payload in one of two byte frames and hands the POST to a pool thread, so the caller
 * returns without waiting for the exchange. The body is built on the calling thread; the queued
 * task shares ownership of the finished request.
 */
#include "platform/HttpReport.h"

#include <cstdint>
#include <exception>
#include <memory>

#include "platform/HTTPRequest.h"
#include "runtime/log/Log.h"
#include "runtime/thread/ThreadPool.h"

namespace VexaGames::Net {

namespace {
constexpr std::size_t kShortFrameLimit = 32768;
}

std::string HttpReport::FrameBody(std::string_view payload) {
    const std::size_t length = payload.size();
    // The limit applies to the framed size: 32763 payload bytes make 32767 and stay short, while
    // 32764 take the long form.
    if (length + 4 < kShortFrameLimit) {
        std::string body(payload);
        body.append(4, '\0');
        return body;
    }
    // The total counts the whole frame, so 32764 payload bytes give 32772, written as 00 00 80 04.
    const auto total = static_cast<std::uint32_t>(length + 8);
    std::string body(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((total >> shift) & 0xFF);
    body.append(payload);
    body.append(2, '\0');
    return body;
}

void HttpReport::PostFramed(const std::string& url, std::string_view payload, int timeOut) {
    try {
        auto request =
            std::make_shared<HTTPRequest>(url, "POST", timeOut, [](const HTTPResponse&) {});
        request->SetPostBytes(FrameBody(payload));
        // Without a type the client sends a form type, which servers cap at a few KiB.
        request->ContentType = "application/octet-stream";
        // The captured pointer keeps the request alive after this function returns.
        rt::ThreadPool::Shared().Submit([request] { request->Start(); });
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("report post not started: ") + e.what());
    }
}

void HttpReport::HttpPost(const std::string& url, std::string_view payload, int timeOut) {
    PostFramed(url, payload, timeOut);
}

}  // namespace VexaGames::Net
