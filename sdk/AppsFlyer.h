#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

/// The AppsFlyer attribution client: the operations the app uses.
class AppsFlyer {
  public:
    /// Event values in order; a value may be absent (null for the vendor).
    using Values = std::vector<std::pair<std::string, std::optional<std::string>>>;

    virtual ~AppsFlyer() = default;

    virtual void setAppsFlyerKey(const std::string& devKey) = 0;
    virtual void setAppID(const std::string& appId) = 0;
    /// Starts the client; its callbacks go to the scene object of that name.
    virtual void init(const std::string& callbackObjectName) = 0;
    /// A rich event; `values` null when the event has none.
    virtual void trackRichEvent(const std::string& eventName, const Values* values) = 0;

    static std::shared_ptr<AppsFlyer> Client();
    static void SetClient(std::shared_ptr<AppsFlyer> client);
};

}  // namespace sdk
