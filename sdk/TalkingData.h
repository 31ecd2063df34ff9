#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

/// The TalkingData game-analytics client: the operations the app uses.
class TalkingData {
  public:
    /// Event values; every value is text ("" stands for an absent one).
    using Values = std::vector<std::pair<std::string, std::string>>;

    virtual ~TalkingData() = default;

    virtual void SetLogEnabled(bool enabled) = 0;
    virtual void SessionStarted(const std::string& appKey, const std::string& channelId) = 0;
    virtual void SetExceptionReportEnabled(bool enabled) = 0;
    /// An event with a label and values.
    virtual void OnEvent(const std::string& eventId, const std::string& label,
                         const Values& values) = 0;
    /// An event by name only.
    virtual void OnEvent(const std::string& eventId) = 0;
    virtual void SessionStopped() = 0;

    /// The client the host installed; null (calls are skipped) until then. Main thread.
    static std::shared_ptr<TalkingData> Client();
    static void SetClient(std::shared_ptr<TalkingData> client);
};

}  // namespace sdk
