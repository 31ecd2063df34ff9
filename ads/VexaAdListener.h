#pragma once

#include "runtime/java/JavaProxy.h"

namespace VexaGames::ad {

/// The proxy of the Java interface "cn.vexa.android.ad.VexaAdListener": one method per slot
/// of VexaAd, with the same name and arguments. Each hands the call of its slot to the
/// main-thread dispatcher, so the slots run on the main thread in the order the Java side
/// called; the rewarded load, reward, close, click and error methods log first, on the
/// caller's thread.
class VexaAdListener : public rt::java::JavaProxy {
  public:
    static constexpr const char* kInterface = "cn.vexa.android.ad.VexaAdListener";

    VexaAdListener();
};

/// The proxy of "cn.vexa.plugin.TopOnNativeListener": onNativeLoadOver(isSuccessed) hands an
/// empty action to the main-thread dispatcher and does nothing else.
class TopOnNativeListener : public rt::java::JavaProxy {
  public:
    static constexpr const char* kInterface = "cn.vexa.plugin.TopOnNativeListener";

    TopOnNativeListener();
};

}  // namespace VexaGames::ad
