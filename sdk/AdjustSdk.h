#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {
class SceneObject;
}

namespace sdk {

enum class AdjustEnvironment { Sandbox, Production };
enum class AdjustLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

/// How the Adjust client is started.
struct AdjustConfig {
    std::string appToken;
    AdjustEnvironment environment = AdjustEnvironment::Production;
    AdjustLogLevel logLevel = AdjustLogLevel::Info;
    /// Receives every line the client logs; none: the client keeps them to itself.
    std::function<void(const std::string&)> logDelegate;
};

/// One Adjust event: its token and partner parameters in the order added.
struct AdjustEvent {
    explicit AdjustEvent(std::string token) : eventToken(std::move(token)) {}
    void addPartnerParameter(std::string key, std::string value) {
        partnerParameters.emplace_back(std::move(key), std::move(value));
    }
    std::string eventToken;
    std::vector<std::pair<std::string, std::string>> partnerParameters;
};

/// The Adjust attribution client: the operations the app uses.
class AdjustSdk {
  public:
    virtual ~AdjustSdk() = default;

    /// Puts the client's own component on `host` (a persistent scene object named "Adjust");
    /// a client without one leaves the object as it is.
    virtual void AttachTo(rt::SceneObject& host) = 0;
    virtual void start(const AdjustConfig& config) = 0;
    virtual void trackEvent(const AdjustEvent& event) = 0;

    static std::shared_ptr<AdjustSdk> Client();
    static void SetClient(std::shared_ptr<AdjustSdk> client);
};

}  // namespace sdk
