#include "platform/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "runtime/core/Random.h"

namespace VexaGames::Utils {
namespace {

void FillRandom(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string Hex(const std::uint8_t* b, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[b[i] >> 4]);
        s.push_back(digits[b[i] & 0xF]);
    }
    return s;
}

}  // namespace

Guid Guid::NewGuid() {
    Guid g;
    if (rt::IndependentRandom::Seeded()) {
        // A seeded run replays its installation: the same ids, so the same server draws.
        for (std::size_t i = 0; i < g.bytes_.size(); i += 8) {
            const std::uint64_t bits = rt::IndependentRandom::Bits();
            for (std::size_t b = 0; b < 8; ++b)
                g.bytes_[i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
    } else {
        FillRandom(g.bytes_.data(), g.bytes_.size());
    }
    g.bytes_[6] = static_cast<std::uint8_t>((g.bytes_[6] & 0x0F) | 0x40);  // version 4
    g.bytes_[8] = static_cast<std::uint8_t>((g.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return g;
}

std::string Guid::ToString() const {
    const std::uint8_t* b = bytes_.data();
    return Hex(b, 4) + "-" + Hex(b + 4, 2) + "-" + Hex(b + 6, 2) + "-" + Hex(b + 8, 2) + "-" +
           Hex(b + 10, 6);
}

std::string Guid::ToStringN() const {
    return Hex(bytes_.data(), bytes_.size());
}

}  // namespace VexaGames::Utils
