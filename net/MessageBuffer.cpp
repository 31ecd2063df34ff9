/*
 * Turns raw answer bodies into Message objects and holds them until they are taken out. The
 * shorter DecodeMsg overloads forward to the last one, which does the copying and queuing. The
 * lock is this object's own, whichever queue is passed in.
 */
#include "net/MessageBuffer.h"

#include <exception>

#include "runtime/log/Log.h"

namespace vexa {

void MessageBuffer::DecodeMsg(const std::optional<std::string>& buffer, const std::string& type) {
    if (buffer) DecodeMsg(*buffer, type, buffer->size(), &messageQueue);
}

void MessageBuffer::DecodeMsg(std::string_view buffer, const std::string& type,
                              std::size_t length, std::deque<Message>* queue) {
    DecodeMsg(buffer, type, length, queue, nullptr);
}

void MessageBuffer::DecodeMsg(std::string_view buffer, const std::string& type,
                              std::size_t length, std::deque<Message>* queue,
                              std::shared_ptr<CGBase> request) {
    if (length < 1) return;
    try {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
        // The bytes are copied, so the caller's buffer may go afterwards. The smaller of the two
        // lengths is used: length 10 on a 4-byte buffer copies 4.
        Message message(type, {bytes, bytes + std::min(length, buffer.size())},
                        std::move(request));
        if (!queue) return;
        std::lock_guard lock(mutex_);
        queue->push_back(std::move(message));
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("answer of ") + type + " not queued: " + e.what());
    }
}

bool MessageBuffer::HasBufferedMessage() {
    std::lock_guard lock(mutex_);
    return !messageQueue.empty();
}

std::optional<Message> MessageBuffer::GetBufferedMessage() {
    std::lock_guard lock(mutex_);
    // Tested under the same lock as the removal, since the queue may have changed after
    // HasBufferedMessage() returned.
    if (messageQueue.empty()) return std::nullopt;
    Message message = std::move(messageQueue.front());
    messageQueue.pop_front();
    return message;
}

}  // namespace vexa
