#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace brimo::devserver {

/// Where the server's log lines go: a descriptor, standard error unless told otherwise. A
/// write that fails (a full disk, a closed pipe) loses its line but never the log: every
/// later line is tried again, and the first to get through comes after one line that says
/// how many were lost and why.
class LogSink {
  public:
    explicit LogSink(int fd = 2) : fd_(fd) {}

    /// Writes `line` and a line end. Safe from any thread.
    void write(std::string_view line);

  private:
    bool writeAll(std::string_view text);

    std::mutex mutex_;
    int fd_;
    std::uint64_t lost_ = 0;
    int lostBecause_ = 0;
    bool lineOpen_ = false;  ///< a failed write left part of a line out
};

}  // namespace brimo::devserver
