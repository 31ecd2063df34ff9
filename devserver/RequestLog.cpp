#include "devserver/RequestLog.h"

namespace brimo::devserver {

namespace {

// Handler and logger of one request run on the same worker thread, one after the other.
thread_local std::int64_t noted = 0;

// Paths come from the peer: keep them short and printable so they cannot forge log lines.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7F) ? '?' : c;
    }
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace

void RequestLog::notePlayer(std::int64_t playerId) {
    noted = playerId;
}

std::string RequestLog::line(std::string_view method, std::string_view path, int status) {
    std::string out = printable(method) + " " + printable(path) + " " + std::to_string(status) +
                      " player=" + (noted > 0 ? std::to_string(noted) : std::string("-"));
    noted = 0;
    return out;
}

}  // namespace brimo::devserver
