#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

/// The ad layer's part of headless play scripts and the end-of-run report.
///
/// "ad": "reward" asks the game's ad glue for a rewarded video, "ad": "interstitial" for an
/// interstitial (with the no-ad tip), both for the position "PlayScript". The action waits
/// while the ad façade has no adapter yet (the first configuration is not in force), for at
/// most 10 seconds, then asks anyway. Register with
/// `script.RegisterVerb("ad", ValidateAdAction, RunAdAction)`.

/// An error text for a malformed argument, or "".
std::string ValidateAdAction(const nlohmann::ordered_json& argument);
/// False while the action waits for the façade.
bool RunAdAction(const nlohmann::ordered_json& argument);

/// Adds "ads_shown": {"reward": n, "interstitial": n, "image_interstitial": n}, the ads of
/// each kind that left the screen in this run; "ads_rewarded", the rewarded videos that paid
/// their reward; and "ad_reward_ready", whether a rewarded video could be shown now.
void AddAdReportFields(nlohmann::ordered_json& report);
