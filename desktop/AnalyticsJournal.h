#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace brimo {

/// The desktop's stand-in for the analytics vendors that have no desktop SDK: every call is
/// appended as one JSON line {"vendor", "operation", "arguments"} to `analytics.jsonl` in the
/// data directory. Nothing is sent anywhere. Each line is written whole with one system call,
/// so the file can be read while the game runs. Keys and tokens appear only as "set" or "";
/// values under payout-data names (real name, account, phone) appear as "[redacted]".
/// Safe from any thread.
class AnalyticsJournal {
  public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* kFileName = "analytics.jsonl";

    /// Opens (creates) the journal in `dataDir`; a journal that cannot be opened logs a
    /// warning and drops its lines.
    explicit AnalyticsJournal(const std::filesystem::path& dataDir);
    ~AnalyticsJournal();
    AnalyticsJournal(const AnalyticsJournal&) = delete;
    AnalyticsJournal& operator=(const AnalyticsJournal&) = delete;

    void Write(std::string_view vendor, std::string_view operation, Json arguments);

    const std::filesystem::path& File() const { return file_; }

    /// "set" for a non-empty key or token, "" for an empty one: never the key itself.
    static std::string Masked(const std::string& secret);
    /// JSON object text as an object (so the journal shows its members), else the text.
    static Json Embedded(const std::string& text);
    /// Whether a key's name is one payout details travel under (real name, account, phone).
    static bool IsPayoutName(std::string name);
    /// The value with payout data under its names replaced, at any depth.
    static Json Redacted(Json value);

  private:
    std::filesystem::path file_;
    std::mutex mutex_;
    int fd_ = -1;
};

/// Installs the desktop clients of TalkingData, AppsFlyer, RangersAppLog, Reyun tracking and
/// Adjust, all writing to `journal`.
void InstallDesktopAnalyticsClients(std::shared_ptr<AnalyticsJournal> journal);

}  // namespace brimo
