#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "desktop/GameHost.h"

// Helpers of the headless ad scenarios. One game per test program: the configuration loader
// keeps its configuration for the whole process.
namespace brimo::test {

/// A loopback port that refuses connections for as long as the object lives: bound, never
/// listening, so no other program can take it meanwhile.
class RefusedPort {
  public:
    RefusedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(addr.sin_port);
    }
    ~RefusedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Whether one line of the analytics journal holds every piece.
inline bool JournalHasLineWith(const std::string& journal,
                               std::initializer_list<const char*> pieces) {
    std::istringstream lines(journal);
    for (std::string line; std::getline(lines, line);)
        if (std::all_of(pieces.begin(), pieces.end(),
                        [&line](const char* p) { return line.find(p) != std::string::npos; }))
            return true;
    return false;
}

inline bool AdsStarted() {
    auto* ads = VexaGames::ad::AdManager::Instance();
    return ads && ads->adapter();
}

/// Frames paced in real time until `ready` (at most 20 s): a configuration download that
/// fails or answers on another thread gets the time it takes, so the script's ad actions need
/// not wait out their limit under load.
template <class F>
void FramesUntil(GameHost& host, F ready) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready() && std::chrono::steady_clock::now() < giveUp) {
        host.engine().Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace brimo::test
