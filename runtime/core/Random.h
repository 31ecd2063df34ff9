#pragma once

#include <cstdint>

namespace rt {

/// The process-wide generator behind every random draw of the game, so that one seed replays
/// a whole run. Safe from any thread (draws are serialised). Not for secrets or identifiers
/// (see IndependentRandom for those of a seeded run).
class Random {
  public:
    /// Restarts the sequence; the host calls it once at start with the run's seed. Until then
    /// the generator runs from a seed taken from the operating system.
    static void Seed(std::uint64_t seed);

    /// A whole number with minInclusive <= n < maxExclusive; minInclusive when the range is
    /// empty. With the bounds swapped (min > max) the result lies in (max, min].
    static int Range(int minInclusive, int maxExclusive);
    /// A number between min and max, both included; the bounds may come in either order.
    static float Range(float minInclusive, float maxInclusive);
    /// A number in [0, 1], both ends included.
    static float Value();
};

/// A generator of its own for draws that are not the game's (which test group a new device
/// joins, the identities a fresh installation makes when the run has a seed, the maker's
/// tracker's sampling), so that making such a draw or not leaves the game's sequence as the
/// seed made it. Seeded from the operating system until Seed is called. Safe from any thread.
class IndependentRandom {
  public:
    static void Seed(std::uint64_t seed);
    /// Back to a seed from the operating system, as before any Seed (a run without a seed).
    static void SeedFromSystem();
    /// Whether the sequence comes from Seed rather than from the operating system.
    static bool Seeded();
    /// As Random::Range.
    static int Range(int minInclusive, int maxExclusive);
    /// 64 random bits.
    static std::uint64_t Bits();
    /// A number in [0, 1).
    static double Value();
};

}  // namespace rt
