#pragma once

namespace vexa {

class GCLogin;

/// What the host game hears from the red-packet layer. Every operation runs on the main thread.
class RedPacketListener {
  public:
    virtual ~RedPacketListener() = default;

    /// The player tapped Open on the wait-open panel.
    virtual void onOpen() = 0;
    /// A login answer has been handled.
    virtual void onInitSuccess(const GCLogin& gcLogin) = 0;
    /// The opened-packet count reached the configured number, for the first time.
    virtual void onRedPacketOpenCount() = 0;
    /// The closings of the wait-open panel reached the configured number.
    virtual void onRedPacketCloseCount() = 0;
    virtual void onShowWaitOpen() = 0;
    /// The player closed the wait-open panel.
    virtual void onCloseWaitOpen() = 0;
};

}  // namespace vexa
