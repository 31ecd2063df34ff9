#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexa {

/// A request to the reward server. Each kind fixes its URL path and its own fields; the body
/// on the wire is `userID` followed by the kind's fields, nothing else.
class CGBase {
  public:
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

  protected:
    /// `fullName` must outlive the request (rt::TypeFullName of the kind does).
    CGBase(std::string path, const std::string& fullName);

  private:
    const std::string* fullName_;
};

}  // namespace vexa
