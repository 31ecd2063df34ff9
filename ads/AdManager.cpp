/*
 * Owns the ad adapter that an IAdapterFactory supplies and puts settings, preloading, tracking and
 * counting around its calls. InitAd installs the adapter, starts one preload loop for
 * interstitials and one for rewarded videos, and stores the first network's configuration, which
 * PreProcess can read back before a later InitAd. A show request replaces the listener's close and
 * dismissal callbacks with wrappers that call the caller's own first, then run AfterInterstitial
 * or AfterReward. Readiness queries pass the adapter's answer through a Run counter. Without an
 * adapter, requests return early, while banner calls still record the wish that InitAd replays.
 */
#include "ads/AdManager.h"

#include <exception>

#include "ads/AdSeams.h"
#include "ads/CompositeAdAdapter.h"
#include "ads/PercentAdAdapter.h"
#include "ads/ReenterAd.h"
#include "ads/RewardAdCloseHandler.h"
#include "ads/SplashApplicationStateListener.h"
#include "config/AppConfig.h"
#include "config/DefaultGameConfig.h"
#include "config/GameConfigHelper.h"
#include "platform/GameUtils.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace VexaGames::ad {

namespace {

using Config::AdConfig;

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

// A caller's callback, a registered action or the close handler must not stop the rest of a
// wrapper.
template <class F>
void Guarded(const char* what, F&& f) {
    // Whatever f throws is logged and dropped here, so the statements after a Guarded call are
    // reached even when a callback fails. The wrappers rely on this to get to AfterInterstitial
    // and AfterReward.
    try {
        f();
    } catch (const std::exception& e) {
        rt::Log::Error(std::string(what) + ": " + e.what());
    } catch (...) {
        rt::Log::Error(std::string(what) + ": unknown failure");
    }
}

void Increment(const char* key) {
    rt::Prefs& prefs = rt::Prefs::Instance();
    // A key that was never stored counts from 0.
    prefs.SetInt(key, Utils::GameUtils::CountUp(prefs.GetInt(key, 0)));
}

}  // namespace

int AdManager::Run::Next(bool answer) {
    // An equal answer lengthens the run, a different one starts again at 1. The answers false,
    // false, true, true give 1, 2, 1, 2. The very first answer gives 1 either way: false matches
    // the initial last and raises 0 to 1, and true resets to 1.
    count = answer == last ? count + 1 : 1;
    last = answer;
    return count;
}

const Config::IGameConfig& AdManager::Settings() const {
    // Built once on first use and shared, so the returned reference stays valid after the call. It
    // lets the callers read settings without testing gameConfig for null.
    static const Config::DefaultGameConfig defaults;
    return gameConfig ? *gameConfig : defaults;
}

void AdManager::InitAd(const std::vector<AdConfig>& adConfigs, const Config::IGameConfig* config) {
    const auto* app = BuildTools::Config::AppConfig::Instance();
    std::shared_ptr<IAdapterFactory> factory;
    // Without a build configuration the composite is used.
    if (app && app->isPercentADChose)
        factory = std::make_shared<PercentAdAdapter>();
    else
        factory = std::make_shared<CompositeAdAdapter>();
    InitAd(adConfigs, config, std::move(factory));
}

void AdManager::InitAd(const std::vector<AdConfig>& adConfigs, const Config::IGameConfig* config,
                       std::shared_ptr<IAdapterFactory> factory) {
    // Set before the check below, so the settings change even when the list is empty or the
    // factory is null. The pointer is not owned.
    gameConfig = config;
    if (adConfigs.empty() || !factory) {
        // Only a faulty configuration gets here; there is no first network to save or show.
        rt::Log::Error("InitAd: no ad network is configured; ads stay as they were");
        return;
    }
    std::optional<std::vector<AdConfig>> configs = factory->Init(adConfigs);
    // The factory may decline by returning no list or an empty one. An adapter from an earlier
    // call then stays in place, and no loop is started or configuration saved.
    if (!configs || configs->empty()) return;
    adAdapterInstance = factory->GetAdapter();
    // Replays a showBannerAd call that came before there was an adapter.
    if (needShowBanner) showBannerAd();
    StartRoutine(PreloadRoutine(false));
    StartRoutine(PreloadRoutine(true));

    // Taken from the list the factory returned, not from adConfigs, so what is stored is the
    // factory's first network.
    firstAdConfig = configs->front();
    SaveConfig(*firstAdConfig);
    if (!firstAdConfig->enableSplash) return;
    // The flag is already set when PreProcess handed the splash to the pre-splash action or
    // showSplash ran earlier, which keeps a start from showing it twice.
    if (!isFirstShowSplash) showSplash();
    // Reached only with enableSplash on, so enableReenterAd alone has no effect.
    if (firstAdConfig->enableReenterAd)
        if (ReenterAd* reenter = ReenterAd::Instance())
            reenter->SetStateListener(std::make_shared<SplashApplicationStateListener>());
}

rt::Routine AdManager::PreloadRoutine(bool reward) {
    for (;;) {
        if (reward) {
            rt::Log::Info("preload reward video!");
            doPreloadReward(false);
        } else {
            rt::Log::Info("preload Interstitial video!");
            doPreloadInterstitial(false);
        }
        // Read again each round, so a settings change takes effect after the current wait. Zero or
        // less ends the loop after this one preload; 30, for example, repeats it every 30 seconds.
        const int interval = Settings().getAdLoadInterval();
        if (interval <= 0) co_return;
        co_await rt::Delay{static_cast<float>(interval)};
    }
}

void AdManager::doPreloadReward(bool isIgnoreReady) {
    // Tested on every call because the preload loop and the after-close steps come here without
    // checking for an adapter themselves.
    if (!adAdapterInstance) return;
    if (isIgnoreReady) rt::Log::Info("doPreloadReward isIgnoreReady");
    adAdapterInstance->preloadRewardVideoAd(true, std::make_shared<AdLoadListener>(),
                                            isIgnoreReady);
}

void AdManager::doPreloadInterstitial(bool isIgnoreReady) {
    if (!adAdapterInstance) return;
    if (isIgnoreReady) rt::Log::Info("doPreloadInterstitial isIgnoreReady");
    adAdapterInstance->preloadInterstitialAd(1080, 1920, true, std::make_shared<AdLoadListener>(),
                                             isIgnoreReady);
    // Image interstitials have no loop of their own and are loaded along with the ordinary ones.
    adAdapterInstance->preloadImageInterstitialAd(isIgnoreReady);
}

void AdManager::preloadAd(bool ignoreReady) {
    if (!adAdapterInstance || !Settings().shouldOpenADManualLoad()) return;
    doPreloadReward(ignoreReady);
    doPreloadInterstitial(ignoreReady);
}

void AdManager::preloadInterstitialAd() {
    if (adAdapterInstance) StartRoutine(PreloadRoutine(false));
}

void AdManager::preloadRewardAd() {
    if (adAdapterInstance) StartRoutine(PreloadRoutine(true));
}

// ---- show requests and their wrappers ----

void AdManager::PrepareInterstitial(AdShowListener& listener, bool image) {
    if (Settings().shouldPreloadAdBeforeShow()) {
        doPreloadInterstitial(false);
        doPreloadReward(false);
    }
    rt::Log::Info(std::string("shouldPreloadAfterClose:") +
                  TrueFalse(Settings().shouldPreloadAdAfterClose()));
    // The callbacks can run many frames later, so they hold a Ref and test it instead of capturing
    // a bare this.
    rt::Ref<AdManager> self(this);
    // The caller's callbacks are copied out before the fields are overwritten, since the wrappers
    // must call the originals and not themselves. The listener object itself is changed, so each
    // request needs its own: a reused one would carry a second layer of wrappers.
    TTListenerParams3 close = listener.onCloseListener;
    TTListenerParams1 dismiss = listener.onDissmissListener;
    listener.onCloseListener =
        TTListenerParams3::Function([self, close, image](const std::string& codeID, double price) {
            Guarded("interstitial close listener", [&] {
                if (close) close(codeID, price);
            });
            AdManager* m = self.get();
            if (!m) return;
            Guarded("interstitial close action", [&] {
                if (m->interstitialCloseAction) m->interstitialCloseAction();
            });
            // Outside the guarded blocks, so it runs after a throwing listener or close action
            // too.
            m->AfterInterstitial(image);
        });
    listener.onDissmissListener =
        TTListenerParams1::Function([self, dismiss, image](const std::string& codeID) {
            Guarded("interstitial dismiss listener", [&] {
                if (dismiss) dismiss(codeID);
            });
            if (AdManager* m = self.get()) m->AfterInterstitial(image);
        });
    // Set before the adapter is called, so that a close or dismissal arriving during the show call
    // is already counted.
    isShowInterstitial = true;
    Guarded("interstitial show action", [&] {
        if (interstitialShowAction) interstitialShowAction();
    });
}

void AdManager::AfterInterstitial(bool image) {
    // Not tied to the flag below: an ad that reports both a close and a dismissal asks for a
    // preload twice.
    if (Settings().shouldPreloadAdAfterClose()) {
        rt::Log::Info("preload after close!");
        doPreloadInterstitial(false);
    }
    // The flag lets only the first of close and dismissal count. With a count of 0, the close
    // makes it 1 and clears the flag, and the dismissal that follows leaves it at 1.
    if (isShowInterstitial) ++(image ? shown_.imageInterstitial : shown_.interstitial);
    isShowInterstitial = false;
}

void AdManager::ShowInterstitialWithKey(AdShowListenerPtr listener, const std::string& position) {
    if (!adAdapterInstance) return;
    if (!listener) listener = std::make_shared<AdShowListener>();
    PrepareInterstitial(*listener, false);
    AdSeams::TrackEvent("Interstitial_RequestShow");
    adAdapterInstance->showInterstitialAd(listener, position);
    // Counts requests passed to the adapter, whether or not an ad appeared.
    Increment(kInterstitialShowCountKey);
}

void AdManager::ShowImageInterstitialWithKey(AdShowListenerPtr listener,
                                             const std::string& position) {
    if (!adAdapterInstance) return;
    if (!listener) listener = std::make_shared<AdShowListener>();
    PrepareInterstitial(*listener, true);
    AdSeams::TrackEvent("ImageInterstitial_RequestShow");
    adAdapterInstance->showImageInterstitialAd(listener, position);
    Increment(kImageInterstitialShowCountKey);
}

void AdManager::ShowRewardBasedVideoWithKey(AdShowListenerPtr listener,
                                            const std::string& position) {
    if (!adAdapterInstance) return;
    if (Settings().shouldPreloadAdBeforeShow()) {
        doPreloadInterstitial(false);
        doPreloadReward(false);
    }
    rt::Log::Info(std::string("shouldPreloadAfterClose:") +
                  TrueFalse(Settings().shouldPreloadAdAfterClose()));
    if (!listener) listener = std::make_shared<AdShowListener>();
    rt::Ref<AdManager> self(this);
    TTListenerParams3 close = listener->onCloseListener;
    TTListenerParams1 dismiss = listener->onDissmissListener;
    listener->onCloseListener =
        TTListenerParams3::Function([self, close](const std::string& codeID, double price) {
            Guarded("reward close listener", [&] {
                if (close) close(codeID, price);
            });
            AdManager* m = self.get();
            if (!m) return;
            // Counted on every close callback without consulting isShowReward. A dismissal alone
            // leaves rewarded unchanged but still raises shown_.reward through AfterReward.
            ++m->shown_.rewarded;
            // One block: a failing close action also skips the close handler.
            Guarded("reward close action", [&] {
                if (m->rewardCloseAction) m->rewardCloseAction();
                RewardAdCloseHandler::Instance().CloseHandler();
            });
            m->AfterReward();
        });
    listener->onDissmissListener =
        TTListenerParams1::Function([self, dismiss](const std::string& codeID) {
            Guarded("reward dismiss listener", [&] {
                if (dismiss) dismiss(codeID);
            });
            if (AdManager* m = self.get()) m->AfterReward();
        });
    // As with interstitials, the flag must be up before showRewardVideo so that an immediate
    // callback is counted.
    isShowReward = true;
    Guarded("reward show action", [&] {
        if (rewardShowAction) rewardShowAction();
    });
    AdSeams::TrackEvent("RewardVideo_ReqeustShow");
    adAdapterInstance->showRewardVideo(listener, position);
    Increment(kRewardShowCountKey);
}

void AdManager::AfterReward() {
    if (Settings().shouldPreloadAdAfterClose()) {
        rt::Log::Info("preload after close!");
        doPreloadReward(false);
    }
    // Counts once per request, by whichever of close and dismissal comes first; the second finds
    // the flag cleared.
    if (isShowReward) ++shown_.reward;
    isShowReward = false;
}

// ---- readiness ----

bool AdManager::TrackedQuery(const char* event, const char* answerKey, bool answer, Run& run,
                             bool trackingEvent, bool rewardPreload) {
    // The run advances before the tracking test, so silent queries count too: two silent false
    // answers followed by a tracked false one send numCount 3.
    const int count = run.Next(answer);
    if (!trackingEvent) return answer;
    // The answer was obtained by the caller beforehand, so a preload started here helps a later
    // query and cannot change this one.
    if (Settings().shouldPreLoadBeforeCheck() && !answer) {
        if (rewardPreload)
            doPreloadReward(false);
        else
            doPreloadInterstitial(false);
    }
    AdSeams::TrackEvent(event, AdSeams::Parameters{{answerKey, TrueFalse(answer)},
                                                   {"numCount", std::to_string(count)}});
    return answer;
}

bool AdManager::canShowRewardAd(bool trackingEvent) {
    if (!adAdapterInstance) return false;
    // isRewardReady shares reward_ through this call, while the high-price query keeps a run of
    // its own.
    return TrackedQuery("CanShowReward", "canShow", adAdapterInstance->canShowRewardAd(), reward_,
                        trackingEvent, true);
}

bool AdManager::isRewardReady() {
    return canShowRewardAd(false);
}

bool AdManager::canShowHighRewardAdPrice(float price, bool trackingEvent) {
    if (!adAdapterInstance) return false;
    return TrackedQuery("canShowHighReward", "canShowHighReward",
                        adAdapterInstance->canShowHighRewardAdPrice(price), highReward_,
                        trackingEvent, true);
}

bool AdManager::canShowHighInterstitialAdPrice(float price, bool trackingEvent) {
    if (!adAdapterInstance) return false;
    return TrackedQuery("canShowHighInterstitial", "canShowHighInterstitial",
                        adAdapterInstance->canShowHighInterstitialAdPrice(price), highInterstitial_,
                        trackingEvent, false);
}

bool AdManager::canShowInterstitialAd() {
    if (!adAdapterInstance) return false;
    const bool answer = adAdapterInstance->canShowInterstitialAd();
    const int count = interstitial_.Next(answer);
    // Unlike the reward queries there is no switch for tracking, so each call with an adapter
    // sends an event.
    AdSeams::TrackEvent(
        "CanShowInterstitial",
        AdSeams::Parameters{{"canShow", TrueFalse(answer)}, {"numCount", std::to_string(count)}});
    if (Settings().shouldPreLoadBeforeCheck() && !answer) doPreloadInterstitial(false);
    return answer;
}

bool AdManager::canShowImageInterstitialAd() {
    if (!adAdapterInstance) return false;
    const bool answer = adAdapterInstance->canShowImageInterstitialAd();
    // Shares the interstitial query's run.
    const int count = interstitial_.Next(answer);
    AdSeams::TrackEvent(
        "CanShowImageInterstitial",
        AdSeams::Parameters{{"canShow", TrueFalse(answer)}, {"numCount", std::to_string(count)}});
    if (Settings().shouldPreLoadBeforeCheck() && !answer) doPreloadInterstitial(false);
    return answer;
}

// ---- banner and splash ----

void AdManager::showBannerAd() {
    // Recorded before the adapter test so that InitAd can show the banner later; hideBanner
    // withdraws the wish in the same way.
    needShowBanner = true;
    isShowBanner = true;
    if (adAdapterInstance)
        adAdapterInstance->showBannerAd(0, 0, false, std::make_shared<AdShowListener>());
}

void AdManager::hideBanner() {
    needShowBanner = false;
    isShowBanner = false;
    if (adAdapterInstance) adAdapterInstance->hideBanner();
}

void AdManager::showSplash() {
    if (!adAdapterInstance) return;
    // Marks the splash as shown but does not test the mark, so repeated calls show it again. The
    // once-only check belongs to InitAd.
    isFirstShowSplash = true;
    adAdapterInstance->showSplash();
}

void AdManager::PreProcess() {
    if (adAdapterInstance) return;
    // The stored copy from an earlier InitAd wins; the built-in configuration serves when none is
    // stored or it does not parse.
    firstAdConfig = LoadStoredConfig();
    if (!firstAdConfig) firstAdConfig = Config::GameConfigHelper::GetLocalAdConfig();
    if (!firstAdConfig) return;
    if (isFirstShowSplash || !firstAdConfig->enableSplash) return;
    if (preSplashAction) {
        // Set only when an action exists to take the splash. Without one the flag stays false and
        // InitAd still shows the splash through the adapter.
        isFirstShowSplash = true;
        preSplashAction(firstAdConfig->splashID, firstAdConfig->app_id, firstAdConfig->slot_id,
                        firstAdConfig->adsourceId);
    }
}

// ---- stored copy ----

void AdManager::SaveConfig(const AdConfig& config) {
    rt::Prefs::Instance().SetString(SAVE_CONFIG_NAME, rt::json::ToString(config));
}

std::optional<AdConfig> AdManager::LoadStoredConfig() {
    const std::string text = rt::Prefs::Instance().GetString(SAVE_CONFIG_NAME, "");
    if (text.empty()) return std::nullopt;
    auto parsed = rt::json::Parse<AdConfig>(text);
    if (!parsed) {
        rt::Log::Error("解析本地广告配置出错 " + parsed.error);
        // Treated like an absent copy, so PreProcess goes on to the built-in configuration.
        return std::nullopt;
    }
    return std::move(*parsed.value);
}

}  // namespace VexaGames::ad
