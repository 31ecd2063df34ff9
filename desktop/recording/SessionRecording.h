#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brimo::recording {

using Json = nlohmann::ordered_json;

/// The version this program writes and the only one it reads (docs/recording.md).
inline constexpr std::uint32_t kFormatVersion = 1;
/// The file's first eight bytes.
inline constexpr char kMagic[8] = {'B', 'R', 'I', 'M', 'O', 'R', 'E', 'C'};

// What one frame took from outside, in the order it happened. The input events give the
// input state the frame saw once its input had come in, as changes against the frame before
// (frame edges and typed text start empty every frame).

/// The primary pointer's screen position.
struct PointerAt {
    float x = 0, y = 0;
    bool operator==(const PointerAt&) const = default;
};
/// The pointer's button: held, pressed this frame, released this frame.
struct Buttons {
    bool held = false, down = false, up = false;
    bool operator==(const Buttons&) const = default;
};
/// The keys held now (rt::KeyCode values), when they changed.
struct KeysHeld {
    std::vector<std::uint8_t> keys;
    bool inField = false;
    bool operator==(const KeysHeld&) const = default;
};
/// The keys pressed this frame.
struct KeysDown {
    std::vector<std::uint8_t> keys;
    /// Pressed while an input field had the focus (text a bundle masks).
    bool inField = false;
    bool operator==(const KeysDown&) const = default;
};
/// Text typed this frame.
struct Typed {
    std::string text;
    bool inField = false;
    bool operator==(const Typed&) const = default;
};
/// The text being composed, when it changed.
struct Composition {
    std::string text;
    bool operator==(const Composition&) const = default;
};
/// The window gained (true) or lost the focus.
struct Focus {
    bool gained = false;
    bool operator==(const Focus&) const = default;
};
/// An exchange started on client 0 (the run's) or 1 (the process-wide one).
struct HttpSent {
    std::uint8_t client = 0;
    std::uint64_t serial = 0;
    std::uint8_t method = 0;  // rt::HttpMethod
    std::string url;
    bool operator==(const HttpSent&) const = default;
};
/// An exchange's answer as it was delivered in this frame.
struct HttpAnswer {
    std::uint8_t client = 0;
    std::uint64_t serial = 0;
    long status = 0;
    std::string error;
    std::optional<bool> reached;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool operator==(const HttpAnswer&) const = default;
};
/// A blocking exchange's answer (its frame is only where it happened to end).
struct HttpBlocking {
    std::uint8_t client = 0;
    std::string url;
    long status = 0;
    std::string error;
    std::string body;
    bool operator==(const HttpBlocking&) const = default;
};
/// The simulated ad network decided whether a load fills.
struct AdFill {
    std::uint8_t format = 0;
    std::string unit;
    bool filled = false;
    bool operator==(const AdFill&) const = default;
};
/// A digest of the game's state at the end of this frame, with the figures it covers.
struct Digest {
    std::uint64_t value = 0;
    std::string state;  // compact JSON
    bool operator==(const Digest&) const = default;
};

using Event = std::variant<PointerAt, Buttons, KeysHeld, KeysDown, Typed, Composition, Focus,
                           HttpSent, HttpAnswer, HttpBlocking, AdFill, Digest>;

struct Frame {
    /// Microseconds the clock moved since the frame before (real-clock recordings only).
    std::int64_t stepMicros = 0;
    std::vector<Event> events;
    bool operator==(const Frame&) const = default;
};

/// A whole recording in memory.
struct Recording {
    Json header = Json::object();
    /// Frames 1, 2, ... in order.
    std::vector<Frame> frames;
    /// The closing record; null when the file ends without one (the run did not end normally).
    Json end;
};

/// Serialises frames into the frame-chunk payload.
void EncodeFrames(std::int64_t firstFrame, const std::vector<Frame>& frames, std::string& out);

/// Writes a recording as it is made: the header first, frames in chunks of their own, the end
/// record last. Every chunk is complete on disk when Append returns, so a run that stops
/// abruptly leaves a file readable up to its last chunk.
class Writer {
  public:
    Writer() = default;
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// Creates (replaces) `file` and writes the header; false with `error` set on failure.
    bool Open(const std::filesystem::path& file, const Json& header, std::string& error);
    bool open() const { return file_ != nullptr; }
    /// Writes frames [firstFrame, firstFrame + frames.size()) as one chunk.
    bool Append(std::int64_t firstFrame, const std::vector<Frame>& frames);
    /// Writes the end record and closes the file.
    bool Close(const Json& end);
    const std::filesystem::path& path() const { return path_; }

  private:
    bool Chunk(char kind, const std::string& raw);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

/// Writes a whole recording at once.
bool WriteFile(const std::filesystem::path& file, const Recording& recording, std::string& error);

/// Reads and checks a whole recording. Refuses (false, `error` set) a file that is not a
/// recording, one of another version, and one damaged anywhere: a chunk cut short, a
/// checksum that does not match, a payload that does not decode, frames out of order. A file
/// that stops cleanly after a chunk without its end record reads, with `end` null.
bool ReadFile(const std::filesystem::path& file, Recording& recording, std::string& error);
/// The same from bytes in memory.
bool ReadBytes(const std::string& bytes, Recording& recording, std::string& error);

}  // namespace brimo::recording
