#pragma once

namespace brimo::test {

/// A configuration address where nothing can answer: no server listens on port 0, so every
/// download is refused at once and the program plays on its built-in copy, whatever runs on
/// this machine.
inline constexpr const char* kOfflineConfigUrl =
    "http://127.0.0.1:0/config/cn/GameConfig.json?v={0}&t={1}";

}  // namespace brimo::test
