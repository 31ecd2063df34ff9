/*
 * Passes each ad event on to the callbacks set for it, after writing it to the log. The log line
 * comes first, so the event is recorded even when no callback is set or one of them throws; an
 * exception from a callback goes on to whoever reported the event.
 */
#include "ads/AdListeners.h"

#include "runtime/log/Log.h"

namespace VexaGames::ad {

void AdShowListener::onAdClicked(const std::string& codeID) {
    rt::Log::Info("AdShowListener onAdClicked:" + codeID);
    if (onAdClickedListener) onAdClickedListener(codeID);
}

void AdShowListener::onAdShow(const std::string& codeID) {
    rt::Log::Info("AdShowListener onAdShow:" + codeID);
    if (onAdShowListener) onAdShowListener(codeID);
}

void AdShowListener::onDissmiss(const std::string& codeID) {
    rt::Log::Info("AdShowListener onDissmiss:" + codeID);
    if (onDissmissListener) onDissmissListener(codeID);
}

void AdShowListener::onError(const std::string& codeID, const std::string& message) {
    rt::Log::Info("AdShowListener onError:" + codeID + " message:" + message);
    if (onErrorListener) onErrorListener(codeID, message);
}

void AdShowListener::onComplete(const std::string& codeID) {
    rt::Log::Info("AdShowListener onComplete:" + codeID);
    if (onCompleteListener) onCompleteListener(codeID);
}

void AdShowListener::onClose(const std::string& codeID, double price) {
    // std::to_string writes six decimals, so a price of 0.5 is logged as 0.500000; the callback
    // gets the unrounded value.
    rt::Log::Info("AdShowListener onClose:" + codeID + " price:" + std::to_string(price));
    if (onCloseListener) onCloseListener(codeID, price);
}

// With no callback set, as in the manager's background preloads, the log line is the sole effect.
void AdLoadListener::onSuccess(const std::string& codeID) {
    rt::Log::Info("AdLoadListener onSuccess:" + codeID);
    if (onSuccessListener) onSuccessListener(codeID);
}

void AdLoadListener::onError(const std::string& codeID, const std::string& message) {
    rt::Log::Info("AdLoadListener onError:" + codeID + " message:" + message);
    if (onErrorListener) onErrorListener(codeID, message);
}

}  // namespace VexaGames::ad
