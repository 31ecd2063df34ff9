#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VexaGames::ad {

/// A multicast callback: a list of functions, all called in the order they were added.
template <class... Args>
class AdCallback {
  public:
    using Function = std::function<void(Args...)>;

    AdCallback() = default;
    AdCallback(Function f) {
        if (f) functions_.push_back(std::move(f));
    }
    AdCallback& operator+=(Function f) {
        if (f) functions_.push_back(std::move(f));
        return *this;
    }
    /// Calls every function with the arguments. A function may replace this callback while it
    /// runs; the list being called is a copy.
    void operator()(Args... args) const {
        auto copy = functions_;
        for (auto& f : copy) f(args...);
    }
    explicit operator bool() const { return !functions_.empty(); }
    std::size_t size() const { return functions_.size(); }

  private:
    std::vector<Function> functions_;
};

/// codeID
using TTListenerParams1 = AdCallback<const std::string&>;
/// codeID, message
using TTListenerParams2 = AdCallback<const std::string&, const std::string&>;
/// codeID, price
using TTListenerParams3 = AdCallback<const std::string&, double>;

/// What a caller hears about one shown ad. `onClose` is, for a rewarded video, the reward
/// earned and, for an interstitial, the ad closed; `onDissmiss` is the ad leaving the screen
/// (also after a reward, for some networks); `onError` is a failed show. Each operation logs
/// the event and calls its callback when set.
class AdShowListener {
  public:
    TTListenerParams1 onAdClickedListener;
    TTListenerParams1 onAdShowListener;
    TTListenerParams1 onDissmissListener;
    TTListenerParams2 onErrorListener;
    TTListenerParams1 onCompleteListener;
    TTListenerParams3 onCloseListener;

    void onAdClicked(const std::string& codeID);
    void onAdShow(const std::string& codeID);
    void onDissmiss(const std::string& codeID);
    void onError(const std::string& codeID, const std::string& message);
    void onComplete(const std::string& codeID);
    void onClose(const std::string& codeID, double price = 0.0);
};

/// What a preload's caller hears.
class AdLoadListener {
  public:
    TTListenerParams1 onSuccessListener;
    TTListenerParams2 onErrorListener;

    void onSuccess(const std::string& codeID);
    void onError(const std::string& codeID, const std::string& message);
};

/// Listeners are shared: the adapter that shows the ad keeps its listener until the ad is
/// over, which may be frames after the request.
using AdShowListenerPtr = std::shared_ptr<AdShowListener>;
using AdLoadListenerPtr = std::shared_ptr<AdLoadListener>;

}  // namespace VexaGames::ad
