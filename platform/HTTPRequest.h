#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace VexaGames::Net {

/// The answer to an HTTPRequest: the status and body, or why there is none.
struct HTTPResponse {
    /// HTTP status; 0 when no answer arrived.
    int statusCode = 0;
    std::string responseBytes;
    /// Transport failure (no connection, time-out); empty when an answer arrived.
    std::string error;

    /// The body decoded as UTF-8 text.
    const std::string& text() const { return responseBytes; }
};

/// A small HTTP request over the runtime's client, built up and then started once. Start
/// runs the exchange on the calling thread and calls `callback` there: call it from a worker
/// thread (the reports run it on the thread pool), never from the main thread.
class HTTPRequest {
  public:
    using Callback = std::function<void(const HTTPResponse&)>;

    /// `timeout` in milliseconds; `method` is upper-cased.
    HTTPRequest(std::string url, std::string method, int timeout, Callback callback);

    void SetPostData(std::string text) { postBuilder = std::move(text); }
    void SetPostBytes(std::string bytes) { postBytes = std::move(bytes); }
    /// Appends a URL-encoded form field to the text body.
    void AddPostData(const std::string& key, const std::string& value);
    void AddHeader(std::string key, std::string value);
    void SetProxy(std::string ip, int port);

    void Start();

    std::string url;
    int timeout;
    Callback callback;
    std::string method;
    std::string ContentType;
    std::optional<std::pair<std::string, int>> proxy;
    std::map<std::string, std::string> headers;
    std::string postBuilder;
    std::optional<std::string> postBytes;
    long range = -1;
};

}  // namespace VexaGames::Net
