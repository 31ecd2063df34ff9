#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace brimo::devserver {

/// What a handler answers, before it is written to the wire.
struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::int64_t playerId = 0;  ///< the player the request acted for, for the request log
    /// An answer written as it is made, in place of `body`: each call gives the next piece,
    /// an empty one at the end. It may run after the handler has returned.
    std::function<std::string()> stream;
    std::vector<std::pair<std::string, std::string>> headers;  ///< sent besides the type

    static HttpReply json(std::string body, std::int64_t playerId = 0) {
        return {200, std::move(body), "application/json; charset=utf-8", playerId, {}, {}};
    }
    static HttpReply text(int status, std::string body, std::int64_t playerId = 0) {
        return {status, std::move(body), "text/plain; charset=utf-8", playerId, {}, {}};
    }
};

}  // namespace brimo::devserver
