/*
 * Writes whole lines to a descriptor under one mutex, and puts a count of the failed ones ahead of
 * the next that gets through.
 */
#include "devserver/LogSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brimo::devserver {

void LogSink::write(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line).push_back('\n');
    std::lock_guard lock(mutex_);
    if (lost_ > 0) {
        const std::string note = std::string(lineOpen_ ? "\n" : "") + "brimo-devserver: " +
                                 std::to_string(lost_) + " log line" + (lost_ == 1 ? "" : "s") +
                                 " lost (" + std::strerror(lostBecause_) + ")\n";
        // The new line counts as lost untried.
        if (!writeAll(note)) {
            ++lost_;
            return;
        }
        lost_ = 0;
        lineOpen_ = false;
    }
    if (!writeAll(text)) ++lost_;
}

bool LogSink::writeAll(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written sets no errno, so a full disk is assumed.
        lostBecause_ = n < 0 ? errno : ENOSPC;
        // Stays set across failures until a note, led by a line end, closes the fragment.
        lineOpen_ = lineOpen_ || done > 0;
        return false;
    }
    return true;
}

}  // namespace brimo::devserver
