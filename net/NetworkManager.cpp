/*
 * Sends requests over HTTP and sorts the outcomes. SendMessage starts SendRoutine on the host
 * component; the routine then queues a body in messsageBuffer, or finishes through FailExchange on
 * an error or EndExchange on an empty body. Init has to come first, as it supplies both the host
 * and the buffer.
 */
#include "net/NetworkManager.h"

#include <exception>

#include "net/CGBase.h"
#include "platform/GameUtils.h"
#include "platform/MainThreadDispatcher.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/core/Component.h"
#include "runtime/log/Log.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/routine/Routine.h"
#include "runtime/thread/MainThreadQueue.h"

namespace vexa {
namespace {

void Fail(CGBase& request, const std::string& error) {
    NetworkManager::FailExchange(request, error);
}

// The parameters are taken by value because the routine outlives the call that starts it;
// references would dangle after the co_await. Holding cgBase also keeps the request alive until
// the answer arrives.
rt::Routine SendRoutine(std::shared_ptr<CGBase> cgBase, std::string url, std::string type,
                        std::string json, int timeout) {
    // Only the kind is logged, since the JSON may hold payout details.
    rt::Log::Info("Network Send====" + type);
    rt::HttpRequest request = rt::HttpRequest::Post(std::move(url), std::move(json));
    request.Header("gamePackage", RedEnvelopeManager::GetFakerPackName());
    request.Header("deviceudid", VexaGames::Utils::GameUtils::GetUDID());
    // Whole seconds, truncated. Below one second this leaves the client's own limit in force
    // rather than none at all.
    request.timeout = static_cast<double>(timeout / 1000);
    const rt::HttpResponse response = co_await rt::HttpExchange{std::move(request)};
    // A status of 400 or above fails even when a body came with it, and that body is not queued.
    if (!response.error.empty() || response.status >= 400) {
        Fail(*cgBase, response.ErrorText());
        co_return;
    }
    // An empty answer holds nothing to handle (the server's way of saying "none" for some
    // requests): quietly ended, so that it leaves no sender busy.
    if (response.body.empty()) {
        rt::Log::Info("no answer to " + cgBase->path);
        NetworkManager::EndExchange(*cgBase);
        co_return;
    }
    // The buffer is looked up when the answer arrives, so after a second Init it lands in the new
    // queue. The local shared_ptr keeps that buffer alive during the call.
    if (auto buffer = NetworkManager::messsageBuffer)
        buffer->DecodeMsg(response.body, type, response.body.size(), &buffer->messageQueue,
                          cgBase);
}

}  // namespace

int NetworkErrorHandlers::Add(Handler handler) {
    // Ids start at 1 and are not reused, even after Clear(), so an old id cannot remove a newer
    // handler.
    handlers_.emplace_back(++next_, std::move(handler));
    return next_;
}

void NetworkErrorHandlers::Remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void NetworkErrorHandlers::Invoke(CGBase& request) const {
    // A copy: a handler may add or remove handlers.
    const auto handlers = handlers_;
    // A handler removed during this loop still runs this time, and one added waits for the next
    // failure.
    for (const auto& [id, handler] : handlers) {
        if (!handler) continue;
        try {
            handler(request);
        } catch (const std::exception& e) {
            rt::Log::Error("network error handler failed: " + std::string(e.what()));
        }
    }
}

void NetworkManager::FailExchange(CGBase& request, const std::string& error) {
    rt::Log::Error(error);
    errorHandlerAction.Invoke(request);
    EndExchange(request);
}

void NetworkManager::EndExchange(CGBase& request) {
    // An exception from the request's action stops here, so it does not break off the routine or
    // the queued task that ended the exchange.
    try {
        request.InvokeErrorAction();
    } catch (const std::exception& e) {
        rt::Log::Error("error action of " + request.path + " failed: " + e.what());
    }
}

void NetworkManager::Init(rt::Component* component) {
    Instance().networkComponent = component;
    if (auto* dispatcher = vexa::MainThreadDispatcher::Instance())
        rt::Log::Info(dispatcher->object().name());
    // Answers still waiting in the previous buffer are not carried over.
    messsageBuffer = std::make_shared<MessageBuffer>();
}

void NetworkManager::SendMessage(std::shared_ptr<CGBase> cgBase, std::string serverURL,
                                 std::string type, std::string jsonContent, int timeout) {
    if (!cgBase) return;
    rt::Component* host = networkComponent.get();
    // An inactive host counts as none, just like a destroyed one.
    if (!host || !host->object().activeInTree()) {
        // Failing later keeps the handlers from running inside the caller's own SendMessage call.
        // The lambda's copy of the pointer keeps the request alive until then.
        rt::MainThreadQueue::Shared().Enqueue([cgBase] {
            Fail(*cgBase, "no network component to send " + cgBase->path + " on");
        });
        return;
    }
    host->StartRoutine(SendRoutine(std::move(cgBase), std::move(serverURL), std::move(type),
                                   std::move(jsonContent), timeout));
}

bool NetworkManager::HasBufferedMessage() {
    // Before Init there is no buffer, which reads as an empty queue.
    return messsageBuffer && messsageBuffer->HasBufferedMessage();
}

std::optional<Message> NetworkManager::GetBufferedMessage() {
    if (!messsageBuffer) return std::nullopt;
    return messsageBuffer->GetBufferedMessage();
}

}  // namespace vexa
