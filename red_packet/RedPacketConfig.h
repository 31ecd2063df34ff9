#pragma once

#include <string>
#include <vector>

#include "runtime/json/JsonFwd.h"

namespace vexa {

/// The reward layer's block of the game configuration ("redPacketConfig"). Field names are the
/// JSON keys, in wire order; a key the document leaves out keeps the default below.
struct RedPacketConfig {
    /// Master switch; when false the manager only stores the record.
    bool isOpenRedEnvelope = false;
    bool isOpenPhoneWheel = false;
    /// Base URLs of the reward server; one is picked at random.
    std::vector<std::string> redPacketServerUrl;
    /// Enables the layer's debug log lines.
    bool debugOn = false;
    /// A check while a packet is held opens the wait-open panel (else only the fly-in replays).
    bool isForceOpenRed = true;
    /// The interval clock restarts when a packet is opened (else when the server is asked).
    bool isADSuccessCountTime = false;
    /// Seconds to the next ask after a granted packet.
    float getRedPacketSuccessInterval = 50;
    /// Seconds to the next ask after a refusal.
    float getRedPacketFailInterval = 30;
    /// Seconds between reminders while a packet is held.
    float getRedPacketWaitInterval = 20;
    /// Interval used while the money balance is below 0.5.
    float firstRedPacketInterval = 15;
    int redPacketCloseEventNum = 3;
    int redPacketOpenEventNum = 5;
    /// The abroad variant: dollars, localised texts, no phone number.
    bool isAbroad = false;
    /// Package name reported to the server instead of the app's own, when not empty.
    std::string fakerPacketName;
    /// Play the money-flight effect after the opened panel closes.
    bool showGetEffect = false;
    /// Page of the winners button; empty hides the button.
    std::string winnersUrl;
    /// Every this many closings of the wait-open panel show an interstitial; -1 never.
    int abroadCloseRedCpInterval = 1;
    bool red2_isOpenRedRain = false;
    bool red2_isOpenSign = false;
    bool red2_isOpenLottery = false;
    bool red2_isTenCountDownRed = true;
    bool red3_isOpenTigerWheel = true;
    int red3_888CheckShowInterval = 60;
    float red3_888InterVideoMinPiece = 0.01525f;
    int red3_888ShowInterval = 500;
    int maxSignDay = 50;
    bool red3_isOpen88Plane = true;
    bool red3_isOpen100Plane = true;
    float taskOpenCashLimit = 250;
    int red3_888CashLimit = 250;
    int red3_normalCloseCPInterval = 3;
    bool red3_GetRewardOpenNative = false;
    std::string aboutUsUrl;
    std::string logoutUrl;
    bool isCanLogout = true;
    bool isShowPlayerInfo = true;
    bool red4_isOpenSign = true;
    bool red4_isOpenFuLi = true;
    bool red4_isOpenDailyRed = true;
    int red4_GamePassOpenWindowInterval = 15;
    int red4_ContinuousCloseShowCP = 2;
    bool isOpenTask = true;
    std::vector<std::string> forceCloseModel;
    bool red2_HaveGold = true;
    bool red4_OpenLuckRed = true;
    float showImageCPInterval = 40;
    /// Gold counter and gold rewards on.
    bool abroad_isGoldPlaneEnable = true;
    /// Seconds before a hidden bubble comes back; 0 never.
    float abroad_BubbleInterval = 100;
    /// Local notifications on.
    bool abroad_areNotificationsEnable = true;
    /// Least seconds between two gold checks.
    float abroad_GoldInterval = 3;
};

/// JSON form of the record (see runtime/json/Record.h for the rules).
void to_json(rt::json::Json& j, const RedPacketConfig& config);
void from_json(const rt::json::Json& j, RedPacketConfig& config);

}  // namespace vexa
