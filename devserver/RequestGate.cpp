/*
 * Classifies Host, Origin and Content-Type values and finds control characters, by plain text
 * comparison with no name lookup. The checks hold no state and may be called in any order;
 * isForeignOrigin() strips the scheme and leaves the rest to isLoopbackHost().
 */
#include "devserver/RequestGate.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace brimo::devserver {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isPort(std::string_view s) {
    return !s.empty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool RequestGate::isLoopbackHost(std::string_view host) {
    const std::string h = lower(host);
    for (const std::string_view name : {"127.0.0.1", "localhost", "[::1]"}) {
        if (h == name) return true;
        // After the name only ':' and a port may follow, so "localhost.example" and "localhost:"
        // both fail.
        if (h.size() > name.size() + 1 && h.compare(0, name.size(), name) == 0 &&
            h[name.size()] == ':' && isPort(std::string_view(h).substr(name.size() + 1)))
            return true;
    }
    return false;
}

bool RequestGate::isForeignOrigin(std::string_view origin) {
    if (origin.empty()) return false;
    const std::string o = lower(origin);
    for (const std::string_view scheme : {"http://", "https://"})
        if (o.compare(0, scheme.size(), scheme) == 0)
            return !isLoopbackHost(std::string_view(o).substr(scheme.size()));
    return true;
}

bool RequestGate::isJsonContentType(std::string_view contentType) {
    // Without a ';' find() gives npos, and substr() then keeps the whole value.
    auto type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    return lower(type) == "application/json";
}

bool RequestGate::hasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Unsigned, because the bytes of a UTF-8 character can be negative as plain char and would
        // then pass for control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

}  // namespace brimo::devserver
