/*
 * Draws random numbers from two separate engines, each built on first use and guarded by its own
 * mutex. The integer ranges and the seeding of both classes run through the same helpers, which
 * take the generator as a parameter, so the classes differ only in the state they advance. Bounded
 * draws reject and retry, so one call may consume several engine outputs.
 */
#include "runtime/core/Random.h"

#include <mutex>
#include <random>

namespace rt {
namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
    bool seeded = false;  // by the host, rather than from the operating system
};

Generator& Shared() {
    static Generator g;
    return g;
}

Generator& Independent() {
    static Generator g;
    return g;
}

// Uniform in [0, bound) without modulo bias; bound > 0. Written out rather than taken from
// <random>'s distributions, whose sequences differ between standard libraries.
std::uint64_t Below(std::mt19937_64& e, std::uint64_t bound) {
    // The largest multiple of bound that fits; draws from there up are repeated, so each remainder
    // is equally likely. With bound 10 the last six values, ending in 610 to 615, are rejected.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t x;
    do {
        x = e();
    } while (x >= limit);
    return x % bound;
}

int RangeOf(Generator& g, int minInclusive, int maxExclusive) {
    // An empty range consumes no draw.
    if (minInclusive == maxExclusive) return minInclusive;
    std::lock_guard lock(g.mutex);
    if (minInclusive < maxExclusive) {
        // Widened first, since the span from INT_MIN to INT_MAX overflows an int.
        auto span =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(g.engine, span)));
    }
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(minInclusive) - maxExclusive);
    // Swapped bounds count down from the first: (5, 2) has span 3 and gives 5, 4 or 3.
    return static_cast<int>(minInclusive - static_cast<std::int64_t>(Below(g.engine, span)));
}

void SeedOf(Generator& g, std::uint64_t seed) {
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
    g.seeded = true;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    SeedOf(Shared(), seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    return RangeOf(Shared(), minInclusive, maxExclusive);
}

float Random::Value() {
    // 2^24 + 1 equally likely steps: every float of the grid, 0 and 1 included.
    constexpr std::uint64_t kSteps = (1u << 24) + 1;
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return static_cast<float>(Below(g.engine, kSteps)) / static_cast<float>(1u << 24);
}

float Random::Range(float minInclusive, float maxInclusive) {
    // Takes no lock here: Value locks the same non-recursive mutex.
    float t = Value();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

void IndependentRandom::Seed(std::uint64_t seed) {
    SeedOf(Independent(), seed);
}

int IndependentRandom::Range(int minInclusive, int maxExclusive) {
    return RangeOf(Independent(), minInclusive, maxExclusive);
}

}  // namespace rt

namespace rt {

void IndependentRandom::SeedFromSystem() {
    Generator& g = Independent();
    std::lock_guard lock(g.mutex);
    g.engine.seed(std::random_device{}());
    g.seeded = false;
}

bool IndependentRandom::Seeded() {
    Generator& g = Independent();
    std::lock_guard lock(g.mutex);
    return g.seeded;
}

std::uint64_t IndependentRandom::Bits() {
    Generator& g = Independent();
    std::lock_guard lock(g.mutex);
    return g.engine();
}

double IndependentRandom::Value() {
    Generator& g = Independent();
    std::lock_guard lock(g.mutex);
    // Keeps 53 bits, which a double holds exactly, so the largest result stays below 1.
    return static_cast<double>(g.engine() >> 11) * 0x1.0p-53;
}

}  // namespace rt
