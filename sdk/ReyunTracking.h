#pragma once

#include <memory>
#include <string>

namespace sdk {

/// The Reyun tracking client ("TrackingIO"): the operations the app uses.
class ReyunTracking {
  public:
    virtual ~ReyunTracking() = default;

    virtual void Init(const std::string& appKey, const std::string& channelId) = 0;

    static std::shared_ptr<ReyunTracking> Client();
    static void SetClient(std::shared_ptr<ReyunTracking> client);
};

}  // namespace sdk
