#pragma once

namespace brimo::test {

/// A configuration address where nothing can answer: no server listens on port 0, so every
/// download is refused at once and the program plays on its built-in copy, whatever runs on
/// this machine.
inline constexpr const char* kOfflineConfigUrl =
    "http://127.0.0.1:0/config/cn/GameConfig.json?v={0}&t={1}";

/// The reward server, the event server and the error endpoint at the same nowhere, so no
/// login, event or error report reaches a server that happens to run on this machine.
inline constexpr const char* kOfflineServerUrl = "http://127.0.0.1:0/api/";
inline constexpr const char* kOfflineEventUrl = "http://127.0.0.1:0/";
inline constexpr const char* kOfflineErrorUrl = "http://127.0.0.1:0";

}  // namespace brimo::test
