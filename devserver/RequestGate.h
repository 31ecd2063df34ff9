#pragma once

#include <string_view>

namespace brimo::devserver {

/// Checks that keep a web page in the user's browser from driving the server: a page can make
/// the browser send simple POSTs (no custom headers, a form content type) with its own Origin,
/// and, through DNS rebinding, requests whose Host is the page's own name.
class RequestGate {
  public:
    /// "127.0.0.1", "localhost" or "[::1]", each with or without a port.
    static bool isLoopbackHost(std::string_view host);
    /// Whether an Origin header names a page elsewhere; an absent (empty) one does not. "null"
    /// (sandboxed pages, files) is foreign.
    static bool isForeignOrigin(std::string_view origin);
    /// "application/json", with or without parameters.
    static bool isJsonContentType(std::string_view contentType);
    /// Whether `text` holds a C0 control character or DEL.
    static bool hasControlCharacters(std::string_view text);
};

}  // namespace brimo::devserver
