/*
 * Holds two replaceable callbacks behind one mutex and answers from them, or from a default when
 * none is installed. Setters go through Store and getters through Copy, so the stored functions
 * are touched under the lock but called outside it.
 */
#include "net/RedPacketSeam.h"

#include <mutex>
#include <utility>

#include "platform/PlatformInfo.h"

namespace vexa {
namespace {

struct Sources {
    std::mutex mutex;
    std::function<std::string()> fakerPackName;
    std::function<std::int64_t()> playerGold;
};

Sources& TheSources() {
    // Allocated once and never deleted, so the sources stay usable while other static objects are
    // being destroyed at exit.
    static auto* sources = new Sources;
    return *sources;
}

// Copied out so that a source runs without the lock and may itself use the seam.
template <class F>
F Copy(F Sources::*member) {
    Sources& s = TheSources();
    std::lock_guard lock(s.mutex);
    return s.*member;
}

template <class F>
void Store(F Sources::*member, F source) {
    Sources& s = TheSources();
    std::lock_guard lock(s.mutex);
    s.*member = std::move(source);
}

}  // namespace

std::string RedPacketSeam::GetFakerPackName() {
    // A source replaced right after this copy still gives this one answer.
    auto source = Copy(&Sources::fakerPackName);
    return source ? source() : VexaGames::Utils::PlatformInfo::Get().identifier;
}

std::int64_t RedPacketSeam::GetPlayerGold() {
    auto source = Copy(&Sources::playerGold);
    return source ? source() : 0;
}

void RedPacketSeam::SetFakerPackNameSource(std::function<std::string()> source) {
    Store(&Sources::fakerPackName, std::move(source));
}

void RedPacketSeam::SetPlayerGoldSource(std::function<std::int64_t()> source) {
    Store(&Sources::playerGold, std::move(source));
}

}  // namespace vexa
