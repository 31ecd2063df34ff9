#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vexa {

class GCBase;

/// A request to the reward server. Each kind fixes its URL path and its own fields; the body
/// on the wire is `userID` followed by the kind's fields, nothing else.
///
/// A request that is sent must be owned by a std::shared_ptr (std::make_shared<CGCash>()): the
/// exchange keeps it alive until its answer is queued or its failure handlers have run.
class CGBase : public std::enable_shared_from_this<CGBase> {
  public:
    /// Handler of the answer to a request, given the reply record of the request's reply kind.
    using MessageHandler = std::function<void(const GCBase&)>;

    /// Settings key of the player id, held as decimal text.
    static constexpr std::string_view PLAYERID_KEY = "PlayerId";

    /// URL path below the server's base URL; never on the wire.
    std::string path;
    /// Run when the HTTP exchange of this request fails; may be empty. Never on the wire.
    std::function<void()> errorAction;
    /// The player id, stamped from UserId() just before sending.
    std::int64_t userID = 0;

    virtual ~CGBase() = default;

    /// The stored player id; 0 on a fresh install. Text under "PlayerId" that is no decimal
    /// 64-bit integer reads as 0 (with a warning), so a damaged setting never stops requests.
    static std::int64_t UserId();
    /// Stores `value` as decimal text under "PlayerId".
    static void SetUserId(std::int64_t value);

    /// The kind's name with its namespace, "vexa.CGLogin".
    const std::string& FullName() const { return *fullName_; }
    /// The name of the reply kind: FullName() with every "CG" turned into "GC".
    virtual std::string GetReceiveType() const;

    /// The body as JSON text. It may hold payout details and device identifiers: send it,
    /// never log it.
    virtual std::string ToJson() const = 0;

    /// Posts the request to the reward server (`timeout` in milliseconds; whole seconds
    /// count). While the red-packet manager is not connected, a login goes out first, in the
    /// same frame. A request not owned by a shared_ptr is refused with an error log.
    CGBase& SendMessage(int timeout);
    /// Registers `callBack` for this request's reply kind, replacing the handler registered
    /// there before; the answer reaches whatever handler is registered when it is dispatched.
    CGBase& AddMessageEvent(MessageHandler callBack);
    /// Sets errorAction.
    CGBase& AddErrorAction(std::function<void()> action);
    /// Runs errorAction when set.
    void InvokeErrorAction() const;

  protected:
    /// `fullName` must outlive the request (rt::TypeFullName of the kind does).
    CGBase(std::string path, const std::string& fullName);
    CGBase(const CGBase&) = default;
    CGBase& operator=(const CGBase&) = default;

  private:
    const std::string* fullName_;
};

}  // namespace vexa
