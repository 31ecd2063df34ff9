#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/Message.h"

namespace vexa {

/// The queue of answers waiting for the per-frame dispatch, first in first out. Every enqueue
/// and dequeue holds the queue's lock.
class MessageBuffer {
  public:
    std::deque<Message> messageQueue;

    /// Queues `buffer` as an answer of kind `type`, when there is a buffer.
    void DecodeMsg(const std::optional<std::string>& buffer, const std::string& type);
    /// Queues the first `length` bytes of `buffer` into `queue` (when given); a length below 1
    /// queues nothing. Failures are logged and queue nothing.
    void DecodeMsg(std::string_view buffer, const std::string& type, std::size_t length,
                   std::deque<Message>* queue);
    /// The same for the answer to `request`, which the message keeps.
    void DecodeMsg(std::string_view buffer, const std::string& type, std::size_t length,
                   std::deque<Message>* queue, std::shared_ptr<CGBase> request);

    bool HasBufferedMessage();
    /// Takes the oldest answer out; callers ask HasBufferedMessage() first. An empty queue
    /// yields nothing.
    std::optional<Message> GetBufferedMessage();

  private:
    std::mutex mutex_;
};

}  // namespace vexa
