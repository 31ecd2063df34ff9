#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/Message.h"
#include "net/MessageBuffer.h"
#include "runtime/core/Ref.h"
#include "ui_framework/Manager.h"

namespace rt {
class Component;
class Routine;
}  // namespace rt

namespace vexa {

class CGBase;

/// Handlers run, in order of addition, for every failed exchange, with the failed request.
class NetworkErrorHandlers {
  public:
    using Handler = std::function<void(CGBase&)>;
    /// Appends the handler; returns the id that removes it.
    int Add(Handler handler);
    void Remove(int id);
    void Clear() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }
    /// A handler's exception is logged and the others still run.
    void Invoke(CGBase& request) const;

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 0;
};


/// Posts the reward server's requests and queues their answers for the per-frame dispatch.
/// Main thread only.
class NetworkManager : public Manager<NetworkManager> {
    friend class Singleton<NetworkManager>;

  public:
    using ErrorHandlers = NetworkErrorHandlers;

    /// The answer queue; made anew by Init.
    static inline std::shared_ptr<MessageBuffer> messsageBuffer;
    static inline ErrorHandlers errorHandlerAction;

    /// The component the send routines run on; null before Init or once it is destroyed.
    rt::Ref<rt::Component> networkComponent;

    /// Sets the routine host, makes sure the main-thread dispatcher exists and starts an empty
    /// answer queue.
    static void Init(rt::Component* component);

    /// Starts the exchange and returns at once. Without a routine host (before Init, or once it
    /// is gone) the exchange fails in the next frame, with the error handlers and the request's
    /// own error action.
    void SendMessage(std::shared_ptr<CGBase> cgBase, std::string serverURL, std::string type,
                     std::string jsonContent, int timeout);

    /// Ends `request`'s exchange as failed: logs `error`, runs the error handlers, then the
    /// request's own error action. Also for an answer that does not read.
    static void FailExchange(CGBase& request, const std::string& error);
    /// Ends an exchange that brought no reply to handle (an empty answer, a tip, which has its
    /// own toast): the request's own error action alone, so its sender is free again.
    static void EndExchange(CGBase& request);

    static bool HasBufferedMessage();
    /// The oldest answer; nothing when the queue is empty.
    static std::optional<Message> GetBufferedMessage();

  private:
    NetworkManager() = default;
};

}  // namespace vexa
