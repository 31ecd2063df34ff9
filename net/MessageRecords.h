#pragma once

// The wire form of the reward server's records: the keys in the order the server reads them.
// Only net/ and its tests include this; everyone else goes through CGBase::ToJson and
// GCBase::FindKind and never sees the JSON library.

#include "net/CGBase.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "runtime/json/Record.h"

namespace vexa {

BRIMO_RECORD(CGBase, userID)
BRIMO_RECORD_DERIVED(CGLogin, CGBase, device, deviceidfa, appversion, deviceudid, gamePackage,
                     realGamePackage, channelId, IMEI, OAID, Android_id)
BRIMO_RECORD_DERIVED(CGLookAd, CGBase, currentPassedID)
BRIMO_RECORD_DERIVED(CGCash, CGBase)
BRIMO_RECORD_DERIVED(CGCashTrigger, CGBase, cashNum, aliPayAccount, phoneNumber, realName)
BRIMO_RECORD_DERIVED(CGCashRecord, CGBase)
BRIMO_RECORD_DERIVED(CGGoldList, CGBase, currentGold, useCount)
BRIMO_RECORD_DERIVED(CGBubble, CGBase)
BRIMO_RECORD_DERIVED(CGGoldCash, CGBase, cashId, account, phoneNumber, realName)

BRIMO_RECORD(GCBase)
BRIMO_RECORD_DERIVED(GCLogin, GCBase, id, hasRedPacket, sumCash, surplusTurntableNum,
                     surplusBubbleCount, cashLimit, currentGold, goldList)
BRIMO_RECORD_DERIVED(GCLookAd, GCBase, hasRedPacket)
BRIMO_RECORD_DERIVED(GCCash, GCBase, redMoney, sumCash, hasRedPacket, isIndulge)
BRIMO_RECORD_DERIVED(GCCashTrigger, GCBase, isCash, surplusCash, uuid, TIP)
BRIMO_RECORD_DERIVED(GCCashRecord, GCBase, uuid, cashNum, createTime)
BRIMO_RECORD_DERIVED(GCGoldList, GCBase, currentGold, goldList)
BRIMO_RECORD_DERIVED(GCBubble, GCBase, currentGold, surplusBubbleCount, gold)
BRIMO_RECORD_DERIVED(GCGoldCash, GCBase, result, isCash, surplusCash, currentGold, uuid, TIP)

}  // namespace vexa
