/*
 * Groups ad placements by network, builds one adapter per network and preloads placements in
 * rotation. init fills the two placement lists and the adapter map, and the preload methods then
 * read both. Each preload call handles the placement at its current index, looks up that network's
 * adapter by adID and moves the index on. Rewarded and interstitial placements keep separate lists
 * and indexes, so neither rotation disturbs the other.
 */
#include "ads/QueueAdAdapter.h"

#include "ads/AdAdapterRegistry.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

namespace {

// Joins ids with commas and no leading comma: "a" then "b" gives "a,b".
void Append(std::string& list, const std::string& id) {
    if (!list.empty()) list += ',';
    list += id;
}

}  // namespace

void QueueAdAdapter::init(int interstitialSize, int rewardSize,
                          const std::vector<AdPlacementConfig>& placementConfigs) {
    interstitialCacheSize = interstitialSize;
    rewardCacheSize = rewardSize;
    rewardConfigs.clear();
    interstitialConfigs.clear();
    // One record per network, in order of first appearance.
    std::vector<Config::AdConfig> records;
    // The returned reference points into records, and a later emplace_back may move the elements.
    // Use it only until the next call, as the loop below does.
    auto recordFor = [&records](const std::string& adID) -> Config::AdConfig& {
        for (auto& r : records)
            if (r.adID == adID) return r;
        records.emplace_back().adID = adID;
        return records.back();
    };
    for (const AdPlacementConfig& p : placementConfigs) {
        Config::AdConfig& record = recordFor(p.adID);
        if (p.type == AdType::REWARD_AD) {
            rewardConfigs.push_back(p);
            Append(record.rewardID, p.placementID);
            record.enableReward = true;
        } else {
            interstitialConfigs.push_back(p);
            Append(record.interstitialID, p.placementID);
            record.enableInterstitial = true;
        }
    }
    // Adapters are built only after all placements are grouped, so each receives its complete
    // comma-separated id lists.
    for (const Config::AdConfig& record : records) {
        rt::Log::Info("Initialize Ad:" + record.adID);
        std::shared_ptr<IAdAdapter> adapter = AdAdapterRegistry::Create(record.adID);
        if (!adapter) {
            rt::Log::Error("AdAdapter is Null![adID=" + record.adID + "]");
            continue;
        }
        adapter->init(record.appID, record.appKey, record);
        _adAdapters[record.adID] = std::move(adapter);
    }
}

std::shared_ptr<IAdAdapter> QueueAdAdapter::getAdAdapter(const std::string& adID) const {
    auto it = _adAdapters.find(adID);
    return it == _adAdapters.end() ? nullptr : it->second;
}

void QueueAdAdapter::preloadRewardVideoAd(bool, AdLoadListenerPtr listener, bool) {
    if (currentRewardLoadIndex < rewardConfigs.size()) {
        const AdPlacementConfig& p = rewardConfigs[currentRewardLoadIndex];
        // The cast of a null pointer is null too, so an unknown network and an adapter without
        // placement loading are both skipped here.
        if (auto* queue = dynamic_cast<IQueueAdAdapter*>(getAdAdapter(p.adID).get()))
            queue->preloadRewardVideoAd(p.placementID, listener);
    }
    // The index advances even when nothing was loaded, so one unusable placement cannot hold up
    // the rest. Three placements give 0, 1, 2, 0; an empty list returns to 0.
    if (++currentRewardLoadIndex >= rewardConfigs.size()) currentRewardLoadIndex = 0;
}

void QueueAdAdapter::preloadInterstitialAd(int, int, bool, AdLoadListenerPtr listener, bool) {
    if (currentInterstitialLoadIndex < interstitialConfigs.size()) {
        const AdPlacementConfig& p = interstitialConfigs[currentInterstitialLoadIndex];
        if (auto* queue = dynamic_cast<IQueueAdAdapter*>(getAdAdapter(p.adID).get()))
            queue->preloadInterstitialAd(p.placementID, listener);
    }
    if (++currentInterstitialLoadIndex >= interstitialConfigs.size())
        currentInterstitialLoadIndex = 0;
}

bool QueueAdAdapter::canShowHighInterstitialAdPrice(float) {
    rt::Log::Info("can show high price");
    return true;
}

bool QueueAdAdapter::canShowHighRewardAdPrice(float) {
    rt::Log::Info("can show high price");
    return true;
}

void QueueAdAdapter::showHighPrice(AdShowListenerPtr, const std::string&) {
    rt::Log::Info("show high price");
}

}  // namespace VexaGames::ad
