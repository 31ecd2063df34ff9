#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// A reply of the reward server. Every key is optional: a missing key leaves its field at
/// zero, false or no text, and keys a kind does not have are ignored. A balance is stated only
/// by its key: those fields are empty when the key is absent (or null), so a tip, an empty or a
/// partial answer never reads as a balance of 0.
class GCBase {
  public:
    virtual ~GCBase() = default;

    /// Reads a reply body into a new record of one kind; throws rt::JsonError when the text is
    /// no JSON object or a field has the wrong type.
    using Reader = std::unique_ptr<GCBase> (*)(std::string_view text);

    /// The reader of the reply kind whose full name is `fullName` ("vexa.GCLogin"); null when
    /// no kind has that name.
    static Reader FindKind(std::string_view fullName);
};

/// Reply to "login/v2".
class GCLogin : public GCBase {
  public:
    /// The player id; 0 means not logged in.
    int id = 0;
    bool hasRedPacket = false;
    /// The money balance, when stated.
    std::optional<float> sumCash;
    int surplusTurntableNum = 0;
    int surplusBubbleCount = 0;
    /// Withdrawal limit in whole units; 0 keeps the current limit.
    int cashLimit = 0;
    /// The gold balance, when stated.
    std::optional<int> currentGold;
    /// The text of a JSON array of integers: gold amounts to hand out one by one.
    std::string goldList;

    /// `goldList` parsed afresh on every call; throws rt::JsonError when it is missing or no
    /// array of integers.
    std::vector<int> GoldList() const;
};

/// Reply to "look/ad/v2".
class GCLookAd : public GCBase {
  public:
    bool hasRedPacket = false;
};

/// Reply to "cash/v2".
class GCCash : public GCBase {
  public:
    /// Amount of the packet just opened.
    float redMoney = 0;
    /// The money balance with the packet, when stated.
    std::optional<float> sumCash;
    bool hasRedPacket = false;
    bool isIndulge = false;
};

/// Reply to "cash/trigger/v2".
class GCCashTrigger : public GCBase {
  public:
    bool isCash = false;
    /// The money balance after the request, when stated.
    std::optional<float> surplusCash;
    /// Order id.
    std::string uuid;
    /// Message for the player when `isCash` is false.
    std::string TIP;
};

/// Reply to "cash/record/v2": the last money withdrawal.
class GCCashRecord : public GCBase {
  public:
    std::string uuid;
    int cashNum = 0;
    /// Decimal milliseconds since 1970-01-01 00:00 UTC.
    std::string createTime;
};

/// Reply to "gold/list".
class GCGoldList : public GCBase {
  public:
    /// The gold balance once the reported amounts are credited, when stated.
    std::optional<int> currentGold;
    /// A real JSON array here, unlike the text in GCLogin.
    std::vector<int> goldList;
};

/// Reply to "bubble/receive".
class GCBubble : public GCBase {
  public:
    /// The gold balance with this bubble's gold, when stated.
    std::optional<int> currentGold;
    int surplusBubbleCount = 0;
    /// Gold won with this bubble.
    int gold = 0;
};

/// Reply to "gold/cash".
class GCGoldCash : public GCBase {
  public:
    bool result = false;
    bool isCash = false;
    int surplusCash = 0;
    /// The gold balance after the request, whatever `result` says, when stated.
    std::optional<int> currentGold;
    std::string uuid;
    std::string TIP;
};

/// The client's summary of the last withdrawal, built from GCCashRecord; no wire record.
struct CashRecord {
    /// First 8 characters of the order id followed by the decimal player id.
    std::string cashID;
    std::string cashDate;
    int cashNum = 0;
};

}  // namespace vexa
