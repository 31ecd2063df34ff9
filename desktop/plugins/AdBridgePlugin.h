#pragma once

#include <memory>

namespace rt::java {
class DesktopJavaBackend;
}

namespace brimo {

class AdSimulator;

/// Registers the desktop's "cn.vexa.android.ad.VexaAdBridge": the maker's ad bridge served by
/// the simulated network. "init" keeps the listener proxy it is given (the latest one); loads,
/// shows and readiness go to the simulator, banners and native ads are drawn placeholders, the
/// splash covers the screen; every event reaches the listener on the simulator's thread.
void RegisterAdBridgePlugin(rt::java::DesktopJavaBackend& backend,
                            const std::shared_ptr<AdSimulator>& simulator);

}  // namespace brimo
