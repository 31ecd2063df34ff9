/*
 * Carries the red-packet settings between RedPacketConfig and JSON. A single field list generates
 * both directions, and two thin functions in the outer namespace pass calls on to it.
 */
#include "red_packet/RedPacketConfig.h"

#include "runtime/json/Record.h"

namespace vexa {

namespace {
// The field list lives here so that the header stays free of the JSON library.
namespace wire {
// Reading and writing share this list, so a setting added to the struct must be named here as well
// to be carried over.
BRIMO_RECORD(RedPacketConfig, isOpenRedEnvelope, isOpenPhoneWheel, redPacketServerUrl, debugOn,
             isForceOpenRed, isADSuccessCountTime, getRedPacketSuccessInterval,
             getRedPacketFailInterval, getRedPacketWaitInterval, firstRedPacketInterval,
             redPacketCloseEventNum, redPacketOpenEventNum, isAbroad, fakerPacketName,
             showGetEffect, winnersUrl, abroadCloseRedCpInterval, red2_isOpenRedRain,
             red2_isOpenSign, red2_isOpenLottery, red2_isTenCountDownRed, red3_isOpenTigerWheel,
             red3_888CheckShowInterval, red3_888InterVideoMinPiece, red3_888ShowInterval,
             maxSignDay, red3_isOpen88Plane, red3_isOpen100Plane, taskOpenCashLimit,
             red3_888CashLimit, red3_normalCloseCPInterval, red3_GetRewardOpenNative, aboutUsUrl,
             logoutUrl, isCanLogout, isShowPlayerInfo, red4_isOpenSign, red4_isOpenFuLi,
             red4_isOpenDailyRed, red4_GamePassOpenWindowInterval, red4_ContinuousCloseShowCP,
             isOpenTask, forceCloseModel, red2_HaveGold, red4_OpenLuckRed, showImageCPInterval,
             abroad_isGoldPlaneEnable, abroad_BubbleInterval, abroad_areNotificationsEnable,
             abroad_GoldInterval)
}  // namespace wire
}  // namespace

// The wire:: prefix matters: an unqualified call would find this same function and recurse without
// end.
void to_json(rt::json::Json& j, const RedPacketConfig& config) {
    wire::to_json(j, config);
}

// Fills the caller's object in place and needs the same prefix for the same reason.
void from_json(const rt::json::Json& j, RedPacketConfig& config) {
    wire::from_json(j, config);
}

}  // namespace vexa
