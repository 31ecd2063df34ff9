#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vexa {

/// What the request records take from the red-packet manager, which is built on top of them:
/// the package name reported to the server and the stored gold balance. The manager installs
/// its own answers when it comes up; until then the package name is the app's own identifier
/// and the gold balance is 0. Safe from any thread.
class RedPacketSeam {
  public:
    /// The package name reported to the server (login field and request header).
    static std::string GetFakerPackName();
    /// The gold balance stored on the device.
    static std::int64_t GetPlayerGold();

    /// An empty function restores the default answer.
    static void SetFakerPackNameSource(std::function<std::string()> source);
    static void SetPlayerGoldSource(std::function<std::int64_t()> source);
};

}  // namespace vexa
