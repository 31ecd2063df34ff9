#include "platform/HTTPRequest.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "runtime/log/Log.h"
#include "runtime/net/Http.h"

namespace VexaGames::Net {

namespace {

// Encodes byte by byte: "é" in UTF-8 becomes "%C3%A9", and a space becomes "%20", not "+".
std::string UrlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative value is not allowed in isalnum and would index outside hex.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Matches upper case only; the constructor has already converted the name, so "post" works too.
std::optional<rt::HttpMethod> MethodOf(const std::string& m) {
    if (m == "GET") return rt::HttpMethod::Get;
    if (m == "POST") return rt::HttpMethod::Post;
    if (m == "PUT") return rt::HttpMethod::Put;
    if (m == "DELETE") return rt::HttpMethod::Delete;
    if (m == "HEAD") return rt::HttpMethod::Head;
    return std::nullopt;
}

// The error arrives only as text, so a timeout is recognised by its wording, in any letter case.
bool IsTimeout(const std::string& error) {
    std::string lower = error;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("timed out") != std::string::npos ||
           lower.find("timeout") != std::string::npos;
}

}  // namespace

HTTPRequest::HTTPRequest(std::string url_, std::string method_, int timeout_, Callback callback_)
    : url(std::move(url_)),
      timeout(timeout_),
      callback(std::move(callback_)),
      method(std::move(method_)) {
    // Must work on the member, as method_ has already been moved from.
    std::transform(method.begin(), method.end(), method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

void HTTPRequest::AddPostData(const std::string& key, const std::string& value) {
    if (!postBuilder.empty()) postBuilder += '&';
    postBuilder += UrlEncode(key) + "=" + UrlEncode(value);
}

void HTTPRequest::AddHeader(std::string key, std::string value) {
    // Setting the same key again replaces the earlier value.
    headers[std::move(key)] = std::move(value);
}

void HTTPRequest::SetProxy(std::string ip, int port) {
    proxy = std::make_pair(std::move(ip), port);
}

void HTTPRequest::Start() {
    HTTPResponse answer;
    auto m = MethodOf(method);
    if (!m) {
        answer.error = "unsupported HTTP method " + method;
    } else {
        rt::HttpRequest request;
        request.method = *m;
        request.url = url;
        request.timeout = timeout > 0 ? timeout / 1000.0 : 0;
        for (const auto& [key, value] : headers) request.headers.emplace_back(key, value);
        if (proxy) request.proxy = proxy->first + ":" + std::to_string(proxy->second);
        if (!ContentType.empty()) request.headers.emplace_back("Content-Type", ContentType);
        if (*m == rt::HttpMethod::Post || *m == rt::HttpMethod::Put)
            request.body = postBytes ? *postBytes : postBuilder;

        // The process-wide client, never a run's: a report may still be on its way when the
        // run that posted it has ended.
        rt::HttpResponse r = rt::Http::Shared().SendBlocking(request);
        answer.statusCode = static_cast<int>(r.status);
        if (r.error.empty()) {
            if (*m != rt::HttpMethod::Head) answer.responseBytes = std::move(r.body);
        } else {
            answer.error = r.error;
            // Logged as a warning: an error line would itself be reported over this very path.
            if (IsTimeout(r.error)) rt::Log::Warning("HttpRequest  Time  Out ");
        }
    }
    if (callback) {
        try {
            callback(answer);
        } catch (const std::exception& e) {
            rt::Log::Warning(std::string("HTTP callback failed: ") + e.what());
        }
    }
    rt::Log::Info("Handle Http Callback, code:" + std::to_string(answer.statusCode) +
                  " content:" + (answer.error.empty() ? answer.text() : answer.error));
}

}  // namespace VexaGames::Net
