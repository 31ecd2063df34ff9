/*
 * Plain records for the JSON that ThinkingDataTracker reads and writes. ATCallbackInfo is parsed
 * from the ad layer's text and part of it is copied into Shushu; Shushu, Withdrawal or a bare
 * BaseData is then written out as the event's properties. The macro after each struct names the
 * fields again, so a change to one list has to be made in the other.
 */
#pragma once

#include <string>

#include "runtime/json/Record.h"

namespace VexaGames::Tracking {

/// User properties sent with every ThinkingData event.
struct BaseData {
    // The same moment as format_first_active_time, in another text form; both are stored by the
    // tracker with the first event it lets through.
    std::string first_active_time;
    std::string format_first_active_time;
    std::string userType;
    std::string subUserType;
    // Taken from the build configuration; stays empty when there is none.
    std::string appcode;
};
BRIMO_RECORD(BaseData, first_active_time, format_first_active_time, userType, subUserType, appcode)

/// The properties of a withdrawal event.
struct Withdrawal : BaseData {
    // The amount parsed from withdrawalAmountString, which keeps the text as it came: "12.50"
    // gives 12.5 here and "12.50" there.
    double withdrawalAmount = 0;
    std::string withdrawalAmountString;
};
BRIMO_RECORD_DERIVED(Withdrawal, BaseData, withdrawalAmount, withdrawalAmountString)

/// Ad-revenue properties of an ad-impression event.
struct Shushu : BaseData {
    int network_firm_id = 0;
    int adsource_index = 0;
    double adsource_price = 0;
    int adsource_isheaderbidding = 0;
    std::string id;
    // A hundred times the figure in ATCallbackInfo: 0.25 there is 25 here.
    double publisher_revenue = 0;
    std::string currency;
    std::string precision;
    std::string network_placement_id;
    // This and topon_appid do not come from the callback; the tracker fills them from the platform
    // information and the stored ad configuration.
    std::string packagename;
    std::string topon_appid;
};
BRIMO_RECORD_DERIVED(Shushu, BaseData, network_firm_id, adsource_index, adsource_price,
                     adsource_isheaderbidding, id, publisher_revenue, currency, precision,
                     network_placement_id, packagename, topon_appid)

/// The ad-revenue JSON the ad layer passes with an impression.
struct ATCallbackInfo {
    // Shushu has fields of the same name for some of these, and only those are copied over;
    // adsource_id, country and the scenario fields, for example, are read but not sent on.
    int network_firm_id = 0;
    std::string adsource_id;
    int adsource_index = 0;
    double adsource_price = 0;
    int adsource_isheaderbidding = 0;
    std::string id;
    double publisher_revenue = 0;
    std::string currency;
    std::string country;
    std::string adunit_id;
    std::string adunit_format;
    std::string precision;
    std::string network_type;
    std::string network_placement_id;
    int ecpm_level = 0;
    int segment_id = 0;
    std::string scenario_id;
    std::string scenario_reward_name;
    int scenario_reward_number = 0;
    std::string placement_reward_name;
    int placement_reward_number = 0;
    std::string sub_channel;
    std::string channel;
    // Starts as an empty object, because a default Json would be null.
    rt::json::Json custom_rule = rt::json::Json::object();
    std::string callbackJson;
};
BRIMO_RECORD(ATCallbackInfo, network_firm_id, adsource_id, adsource_index, adsource_price,
             adsource_isheaderbidding, id, publisher_revenue, currency, country, adunit_id,
             adunit_format, precision, network_type, network_placement_id, ecpm_level, segment_id,
             scenario_id, scenario_reward_name, scenario_reward_number, placement_reward_name,
             placement_reward_number, sub_channel, channel, custom_rule, callbackJson)

}  // namespace VexaGames::Tracking
