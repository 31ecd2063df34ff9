#include "platform/Guid.h"

#include <uuid/uuid.h>

#include "runtime/core/Random.h"

namespace VexaGames::Utils {
namespace {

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
        g.bytes_[6] = static_cast<std::uint8_t>((g.bytes_[6] & 0x0F) | 0x40);  // version 4
        g.bytes_[8] = static_cast<std::uint8_t>((g.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
    } else {
        uuid_generate_random(g.bytes_.data());
    }
    return g;
}

std::string Guid::ToString() const {
    char text[37];
    uuid_unparse_lower(bytes_.data(), text);
    return text;
}

std::string Guid::ToStringN() const {
    return Hex(bytes_.data(), bytes_.size());
}

}  // namespace VexaGames::Utils
