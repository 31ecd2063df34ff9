#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

/// The key-value settings store: integers, floats and strings by key, kept in a SQLite file.
///
/// - Every Set/Delete is committed to the file before it returns, in the order the calls were
///   made, so a crash or kill of the program right after loses nothing it was told. The file
///   keeps a write-ahead log that is not synced at each commit: a commit costs a write to the
///   log, not a wait for the disk (only a power loss can take the last commits back). The log
///   is folded into the file by a thread of the store's own, outside the callers' time.
/// - Safe from any thread. Reads are served from an in-memory copy.
/// - Each key holds one value of one kind: integer (SetInt and SetLong share it), float or
///   string. Setting a key with another kind replaces the value. Reading it as another kind
///   returns the default, as does GetInt of a stored integer outside the 32-bit range and
///   GetFloat of a stored value that is not finite.
/// - When the file cannot be opened or written, the error is logged and the store keeps
///   working in memory for the rest of the run.
/// - One Prefs per file: two instances on one file would not see each other's writes.
class Prefs {
  public:
    /// A store that lives in memory only (tests, or a host without a data directory).
    Prefs();
    ~Prefs();
    Prefs(Prefs&&) noexcept;
    Prefs& operator=(Prefs&&) noexcept;

    /// Opens (or creates) the store at `file`; parent folders are created when missing.
    static Prefs Open(const std::filesystem::path& file);

    /// Points the process-wide store at `file`. The host calls it once at start, before any
    /// other thread uses the store.
    static void Init(const std::filesystem::path& file);
    /// The process-wide store; an in-memory one (with a warning) until Init was called.
    static Prefs& Instance();

    int GetInt(std::string_view key, int def = 0) const;
    void SetInt(std::string_view key, int value);
    std::int64_t GetLong(std::string_view key, std::int64_t def = 0) const;
    void SetLong(std::string_view key, std::int64_t value);
    float GetFloat(std::string_view key, float def = 0.0f) const;
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;

    /// One stored value: an integer, a float or a string.
    using Value = std::variant<std::int64_t, float, std::string>;
    /// Every key with its value, in key order.
    std::vector<std::pair<std::string, Value>> Entries() const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Every write is in the file when its call returns; kept for callers that say so.
    void Flush() const {}

    /// False when the store works in memory only (never opened, or the file failed).
    bool IsPersistent() const;
    /// The file given to Open/Init; empty for an in-memory store.
    const std::filesystem::path& File() const;

    struct Impl;

  private:
    explicit Prefs(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
