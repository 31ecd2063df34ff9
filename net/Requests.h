#pragma once

#include <cstdint>
#include <string>

#include "net/CGBase.h"

namespace vexa {

/// "login/v2": who the device is. Every field is filled at construction from the platform,
/// the build configuration and the red-packet layer.
class CGLogin : public CGBase {
  public:
    std::string device;
    std::string deviceidfa;
    std::string appversion;
    std::string deviceudid;
    std::string gamePackage;
    std::string realGamePackage;
    std::string channelId;
    std::string IMEI;
    std::string OAID;
    std::string Android_id;

    CGLogin();
    std::string ToJson() const override;
};

/// "look/ad/v2": may the player have a red packet now.
class CGLookAd : public CGBase {
  public:
    int currentPassedID = 0;

    explicit CGLookAd(int currentPassedId);
    std::string ToJson() const override;
};

/// "cash/v2": open the red packet the player holds.
class CGCash : public CGBase {
  public:
    CGCash();
    std::string ToJson() const override;
};

/// "cash/trigger/v2": pay money out to the account the player typed.
class CGCashTrigger : public CGBase {
  public:
    /// Amount asked for, in whole yuan (dollars abroad).
    float cashNum = 0;
    std::string aliPayAccount;
    std::string phoneNumber;
    std::string realName;

    CGCashTrigger(std::string aliPayAccount, std::string phoneNumber, std::string realName,
                  float cashNum);
    std::string ToJson() const override;
};

/// "cash/record/v2": the player's last money withdrawal.
class CGCashRecord : public CGBase {
  public:
    CGCashRecord();
    std::string ToJson() const override;
};

/// "gold/list": report the gold amounts used and ask for a fresh list.
class CGGoldList : public CGBase {
  public:
    /// The stored gold balance at construction.
    std::int64_t currentGold = 0;
    /// Amounts of the last list used since it arrived.
    int useCount = 0;

    explicit CGGoldList(int useCount);
    std::string ToJson() const override;
};

/// "bubble/receive": the player tapped a bubble.
class CGBubble : public CGBase {
  public:
    CGBubble();
    std::string ToJson() const override;
};

/// "gold/cash": pay gold out to the account the player typed.
class CGGoldCash : public CGBase {
  public:
    int cashId = 1;
    std::string account;
    std::string phoneNumber;
    std::string realName;

    CGGoldCash(std::string account, std::string phoneNumber, std::string realName);
    std::string ToJson() const override;
};

}  // namespace vexa
