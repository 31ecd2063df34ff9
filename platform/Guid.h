#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace VexaGames::Utils {

/// A random (version 4) GUID, made by libuuid from the operating system's random source, never
/// from the game's generator; a run whose host seeded the independent generator (a seeded
/// headless run) draws them from that instead, so its fresh installation replays.
class Guid {
  public:
    static Guid NewGuid();

    /// The standard form: 36 lower-case characters, hyphenated 8-4-4-4-12.
    std::string ToString() const;
    /// 32 lower-case hexadecimal characters without hyphens.
    std::string ToStringN() const;

    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace VexaGames::Utils
