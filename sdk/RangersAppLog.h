#pragma once

#include <memory>
#include <string>

namespace sdk {

/// The RangersAppLog analytics client: the operations the app uses.
class RangersAppLog {
  public:
    virtual ~RangersAppLog() = default;

    virtual void init(const std::string& appId, const std::string& channel) = 0;
    virtual void setLogEnabled(bool enabled) = 0;
    /// Play-time tracking of the game session.
    virtual void setPlayTrackingEnabled(bool enabled) = 0;

    static std::shared_ptr<RangersAppLog> Client();
    static void SetClient(std::shared_ptr<RangersAppLog> client);
};

}  // namespace sdk
