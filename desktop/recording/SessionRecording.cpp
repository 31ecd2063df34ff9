/*
 * Turns recordings into bytes and back: a preamble of magic and version, then self-contained
 * compressed chunks for the header ('H'), the frames ('F') and the end record ('E'). On the way
 * out, EventWriter packs each event behind a tag byte, EncodeFrames strings frames together, and
 * ChunkBytes compresses and checksums the result for both Writer and WriteFile. On the way in,
 * ReadBytes checks each chunk before DecodeFrames and ReadEvent take it apart through a
 * bounds-checked Cursor. The two halves share no description of the layout, so a change to one
 * needs the matching change to the other.
 */
#include "desktop/recording/SessionRecording.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace brimo::recording {

namespace {

// A chunk's payload beyond this is damage, not a recording: nothing is allocated for it.
constexpr std::uint32_t kMaxChunkBytes = 64u << 20;

// These numbers are stored in the file, so renumbering one makes existing recordings unreadable.
// Zero can't serve as an event's tag, since it closes a frame's list of events.
enum Tag : std::uint8_t {
    kEndOfFrame = 0,
    kPointerAt = 1,
    kButtons = 2,
    kKeysHeld = 3,
    kKeysDown = 4,
    kTyped = 5,
    kComposition = 6,
    kFocus = 7,
    kHttpSent = 8,
    kHttpAnswer = 9,
    kHttpBlocking = 10,
    kAdFill = 11,
    kDigest = 12,
};

// ---- encoding ----

void PutByte(std::string& out, std::uint8_t b) {
    out.push_back(static_cast<char>(b));
}

// Seven bits a byte, lowest first, with the top bit set on all but the last byte. 300 becomes 0xAC
// 0x02: its low seven bits 0x2C with the top bit added, then 300 >> 7 = 2. Values below 128 take
// one byte, which keeps short steps, counts and lengths small.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        PutByte(out, static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    PutByte(out, static_cast<std::uint8_t>(v));
}

// Lowest byte first by shifting, so the file's layout doesn't depend on the machine's byte order.
void PutFixed(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) PutByte(out, static_cast<std::uint8_t>(v >> (8 * i)));
}

// Stores the bit pattern, not a decimal text, so that a position reads back exactly as it was.
void PutFloat(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutFixed(out, bits, 4);
}

// The length goes first and no terminator follows, so a body may hold zero bytes.
void PutText(std::string& out, const std::string& s) {
    PutVarint(out, s.size());
    out += s;
}

void PutKeys(std::string& out, const std::vector<std::uint8_t>& keys) {
    PutVarint(out, keys.size());
    for (std::uint8_t k : keys) PutByte(out, k);
}

// A negative status is written as 0. Cast directly it would become a huge number, which
// Cursor::Status refuses along with the whole file.
std::uint64_t Unsigned(long v) {
    return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

// One overload per event type, picked by std::visit: the tag, then the fields in exactly the order
// ReadEvent takes them. A new type in the Event variant without an overload here fails to compile,
// but nothing warns when ReadEvent lacks its case; recordings holding it would then be refused on
// reading.
struct EventWriter {
    std::string& out;
    void operator()(const PointerAt& e) {
        PutByte(out, kPointerAt);
        PutFloat(out, e.x);
        PutFloat(out, e.y);
    }
    void operator()(const Buttons& e) {
        PutByte(out, kButtons);
        // Three flags in one byte: held is bit 0, down bit 1, up bit 2. A button pressed this
        // frame and still held gives 1 | 2 = 3.
        PutByte(out, static_cast<std::uint8_t>(e.held | e.down << 1 | e.up << 2));
    }
    void operator()(const KeysHeld& e) {
        PutByte(out, kKeysHeld);
        PutByte(out, e.inField);
        PutKeys(out, e.keys);
    }
    void operator()(const KeysDown& e) {
        PutByte(out, kKeysDown);
        PutByte(out, e.inField);
        PutKeys(out, e.keys);
    }
    void operator()(const Typed& e) {
        PutByte(out, kTyped);
        PutByte(out, e.inField);
        PutText(out, e.text);
    }
    void operator()(const Composition& e) {
        PutByte(out, kComposition);
        PutText(out, e.text);
    }
    void operator()(const Focus& e) {
        PutByte(out, kFocus);
        PutByte(out, e.gained);
    }
    void operator()(const HttpSent& e) {
        PutByte(out, kHttpSent);
        PutByte(out, e.client);
        PutVarint(out, e.serial);
        PutByte(out, e.method);
        PutText(out, e.url);
    }
    void operator()(const HttpAnswer& e) {
        PutByte(out, kHttpAnswer);
        PutByte(out, e.client);
        PutVarint(out, e.serial);
        PutVarint(out, Unsigned(e.status));
        PutText(out, e.error);
        // Three states in one byte: 0 when it isn't known, 1 for false, 2 for true.
        PutByte(out, e.reached ? (*e.reached ? 2 : 1) : 0);
        // The header count is followed by name and value pairs in their order, repeated names
        // included.
        PutVarint(out, e.headers.size());
        for (const auto& [name, value] : e.headers) {
            PutText(out, name);
            PutText(out, value);
        }
        PutText(out, e.body);
    }
    void operator()(const HttpBlocking& e) {
        PutByte(out, kHttpBlocking);
        PutByte(out, e.client);
        PutText(out, e.url);
        PutVarint(out, Unsigned(e.status));
        PutText(out, e.error);
        PutText(out, e.body);
    }
    void operator()(const AdFill& e) {
        PutByte(out, kAdFill);
        PutByte(out, e.format);
        PutText(out, e.unit);
        PutByte(out, e.filled);
    }
    void operator()(const Digest& e) {
        PutByte(out, kDigest);
        PutFixed(out, e.value, 8);
        PutText(out, e.state);
    }
};

// ---- decoding: every read checks that the bytes are there ----

class Cursor {
  public:
    // Keeps pointers into the string without copying it, so the string must outlive the cursor and
    // stay unchanged. A failed read doesn't rewind what it has already consumed; callers give up
    // on the whole payload at the first false.
    explicit Cursor(const std::string& s) : p_(s.data()), end_(s.data() + s.size()) {}
    bool Done() const { return p_ == end_; }
    bool Byte(std::uint8_t& b) {
        if (p_ == end_) return false;
        b = static_cast<std::uint8_t>(*p_++);
        return true;
    }
    // Takes only 0 and 1, so a byte that has slipped out of place is likely to be noticed here
    // instead of passing as true.
    bool Flag(bool& f) {
        std::uint8_t b;
        if (!Byte(b) || b > 1) return false;
        f = b == 1;
        return true;
    }
    // The shift runs from 0 to 63 in steps of 7, so at most ten bytes are read, enough for 64
    // bits. A tenth byte that still asks for more makes the read fail, which also keeps the shift
    // below the width of the type.
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b;
            if (!Byte(b)) return false;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Fixed(std::uint64_t& v, int bytes) {
        // Checked up front so that the loop can index freely; on failure the position stays where
        // it was.
        if (end_ - p_ < bytes) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p_[i])) << (8 * i);
        p_ += bytes;
        return true;
    }
    bool Float(float& f) {
        std::uint64_t bits;
        if (!Fixed(bits, 4)) return false;
        const auto b32 = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &b32, sizeof f);
        return true;
    }
    bool Text(std::string& s) {
        std::uint64_t n;
        // Compares the length with the bytes that remain instead of adding it to the pointer,
        // which a huge length could carry past the end of the buffer. It also means no string is
        // allocated larger than the payload itself.
        if (!Varint(n) || n > static_cast<std::uint64_t>(end_ - p_)) return false;
        s.assign(p_, static_cast<std::size_t>(n));
        p_ += n;
        return true;
    }
    bool Keys(std::vector<std::uint8_t>& keys) {
        std::uint64_t n;
        // Each key takes one byte, so the count can't exceed the bytes left; this holds the resize
        // below within the payload's size.
        if (!Varint(n) || n > static_cast<std::uint64_t>(end_ - p_)) return false;
        keys.resize(static_cast<std::size_t>(n));
        for (std::uint8_t& k : keys)
            if (!Byte(k)) return false;
        return true;
    }
    bool Status(long& status) {
        std::uint64_t v;
        // Bounds the status to three digits, which also makes the cast to long lossless where long
        // has 32 bits.
        if (!Varint(v) || v > 999) return false;
        status = static_cast<long>(v);
        return true;
    }

  private:
    const char* p_;
    const char* end_;
};

// Reads the fields that follow a tag already taken by the caller. `event` is assigned only once
// all of its fields have been read and found in range, so a false return leaves it as it was.
bool ReadEvent(Cursor& c, std::uint8_t tag, Event& event) {
    switch (tag) {
        case kPointerAt: {
            PointerAt e;
            if (!c.Float(e.x) || !c.Float(e.y)) return false;
            event = e;
            return true;
        }
        case kButtons: {
            std::uint8_t b;
            // Only three bits are in use, so a value above 7 can't have come from EventWriter.
            if (!c.Byte(b) || b > 7) return false;
            event = Buttons{(b & 1) != 0, (b & 2) != 0, (b & 4) != 0};
            return true;
        }
        case kKeysHeld: {
            KeysHeld e;
            if (!c.Flag(e.inField) || !c.Keys(e.keys)) return false;
            event = std::move(e);
            return true;
        }
        case kKeysDown: {
            KeysDown e;
            if (!c.Flag(e.inField) || !c.Keys(e.keys)) return false;
            event = std::move(e);
            return true;
        }
        case kTyped: {
            Typed e;
            if (!c.Flag(e.inField) || !c.Text(e.text)) return false;
            event = std::move(e);
            return true;
        }
        case kComposition: {
            Composition e;
            if (!c.Text(e.text)) return false;
            event = std::move(e);
            return true;
        }
        case kFocus: {
            Focus e;
            if (!c.Flag(e.gained)) return false;
            event = e;
            return true;
        }
        case kHttpSent: {
            HttpSent e;
            if (!c.Byte(e.client) || e.client > 1 || !c.Varint(e.serial) || !c.Byte(e.method) ||
                !c.Text(e.url))
                return false;
            event = std::move(e);
            return true;
        }
        case kHttpAnswer: {
            HttpAnswer e;
            std::uint8_t reached;
            std::uint64_t headers;
            if (!c.Byte(e.client) || e.client > 1 || !c.Varint(e.serial) || !c.Status(e.status) ||
                !c.Text(e.error) || !c.Byte(reached) || reached > 2 || !c.Varint(headers))
                return false;
            // Leaves the optional empty for 0; otherwise 1 gives false and 2 gives true.
            if (reached) e.reached = reached == 2;
            // The count isn't checked beforehand and nothing is reserved for it: an inflated one
            // simply runs out of bytes, and the first missing name or value ends the read.
            for (std::uint64_t i = 0; i < headers; ++i) {
                std::string name, value;
                if (!c.Text(name) || !c.Text(value)) return false;
                e.headers.emplace_back(std::move(name), std::move(value));
            }
            if (!c.Text(e.body)) return false;
            event = std::move(e);
            return true;
        }
        case kHttpBlocking: {
            HttpBlocking e;
            if (!c.Byte(e.client) || e.client > 1 || !c.Text(e.url) || !c.Status(e.status) ||
                !c.Text(e.error) || !c.Text(e.body))
                return false;
            event = std::move(e);
            return true;
        }
        case kAdFill: {
            AdFill e;
            if (!c.Byte(e.format) || e.format > 1 || !c.Text(e.unit) || !c.Flag(e.filled))
                return false;
            event = std::move(e);
            return true;
        }
        case kDigest: {
            Digest e;
            if (!c.Fixed(e.value, 8) || !c.Text(e.state)) return false;
            event = std::move(e);
            return true;
        }
        // A tag without a case can't be skipped, because events carry no length of their own.
        default:
            return false;
    }
}

// Appends one chunk's frames to those already read. `frames` therefore doubles as the running
// position in the recording, and on failure it keeps the frames decoded before the bad one.
bool DecodeFrames(const std::string& raw, std::vector<Frame>& frames, std::string& error) {
    Cursor c(raw);
    std::uint64_t first, count;
    if (!c.Varint(first) || !c.Varint(count)) {
        error = "a frame chunk has no frame numbers";
        return false;
    }
    // Frames are numbered from 1 and must join up across chunks: after a first chunk of 600 the
    // next has to start at 601. A lost, repeated or swapped chunk is caught here even though its
    // own checksum holds.
    if (first != frames.size() + 1) {
        error = "a frame chunk starts at frame " + std::to_string(first) + " where frame " +
                std::to_string(frames.size() + 1) + " was due";
        return false;
    }
    // Each frame takes at least two bytes: no count beyond that is believed.
    if (count > raw.size() / 2) {
        error = "a frame chunk claims more frames than it holds";
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        Frame f;
        std::uint64_t step;
        // The limit of 2^40 microseconds is about 12.7 days between two frames, and it keeps the
        // cast to a signed value in range.
        if (!c.Varint(step) || step > (1ull << 40)) {
            error = "frame " + std::to_string(first + i) + " has no readable step";
            return false;
        }
        f.stepMicros = static_cast<std::int64_t>(step);
        for (;;) {
            std::uint8_t tag;
            if (!c.Byte(tag)) {
                error = "frame " + std::to_string(first + i) + " is cut short";
                return false;
            }
            // A frame stores no event count; its events run until the zero tag, so a frame without
            // events is just its step and this byte.
            if (tag == kEndOfFrame) break;
            Event e;
            if (!ReadEvent(c, tag, e)) {
                error = "frame " + std::to_string(first + i) + " holds an unreadable record (kind " +
                        std::to_string(tag) + ")";
                return false;
            }
            f.events.push_back(std::move(e));
        }
        frames.push_back(std::move(f));
    }
    // Leftover bytes mean that the count and the contents disagree, so the chunk is refused even
    // though all its frames were readable.
    if (!c.Done()) {
        error = "a frame chunk has bytes after its last frame";
        return false;
    }
    return true;
}

void PutHeaderWord(std::string& out, std::uint32_t v) {
    PutFixed(out, v, 4);
}

// Builds a whole chunk: a 13-byte heading of kind (1 byte), compressed size, raw size and checksum
// (4 bytes each), then the compressed payload. An empty string signals that compression failed; it
// can't be mistaken for a chunk, which has at least its heading.
std::string ChunkBytes(char kind, const std::string& raw) {
    // Goes in as the room available, the largest size zlib can need for this input, and comes back
    // as the size actually used, to which the string is then cut.
    uLongf stored = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(stored, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &stored,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    packed.resize(stored);
    std::string out;
    out.push_back(kind);
    PutHeaderWord(out, static_cast<std::uint32_t>(packed.size()));
    PutHeaderWord(out, static_cast<std::uint32_t>(raw.size()));
    // Taken over the raw bytes, not the compressed ones, so the reader checks the result of
    // unpacking as well as what was stored.
    PutHeaderWord(out, static_cast<std::uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(raw.data()),
                                 static_cast<uInt>(raw.size()))));
    out += packed;
    return out;
}

// A little-endian 32-bit word at `at`; the caller checked that it is there.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

std::string Preamble() {
    std::string out(kMagic, sizeof kMagic);
    PutHeaderWord(out, kFormatVersion);
    return out;
}

}  // namespace

// The payload opens with the first frame's number and the frame count, which DecodeFrames needs to
// check that chunks join up. It appends to `out` without clearing it.
void EncodeFrames(std::int64_t firstFrame, const std::vector<Frame>& frames, std::string& out) {
    PutVarint(out, static_cast<std::uint64_t>(firstFrame));
    PutVarint(out, frames.size());
    for (const Frame& f : frames) {
        // A clock that went backwards counts as no step: a negative value cast to unsigned would
        // become enormous and fail the reader's limit.
        PutVarint(out, static_cast<std::uint64_t>(std::max<std::int64_t>(f.stepMicros, 0)));
        for (const Event& e : f.events) std::visit(EventWriter{out}, e);
        PutByte(out, kEndOfFrame);
    }
}

// ---- the writer ----

Writer::~Writer() {
    if (file_) std::fclose(file_);
}

bool Writer::Open(const std::filesystem::path& file, const Json& header, std::string& error) {
    path_ = file;
    // Opening empties a file that already exists, before anything new has been written.
    file_ = std::fopen(file.c_str(), "wb");
    if (!file_) {
        error = "cannot write the recording " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    const std::string pre = Preamble();
    if (std::fwrite(pre.data(), 1, pre.size(), file_) != pre.size() ||
        !Chunk('H', header.dump())) {
        error = "cannot write the recording " + file.string();
        // Leaves the writer closed after a failed start, so open() reports false and later chunks
        // are refused instead of following a broken header.
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

// Once the writer is closed, or if compression fails, this returns false without touching the
// file.
bool Writer::Chunk(char kind, const std::string& raw) {
    if (!file_) return false;
    const std::string bytes = ChunkBytes(kind, raw);
    if (bytes.empty()) return false;
    // Flushing after each chunk moves it out of the process's own buffer, so a crash of the
    // program afterwards doesn't take it along.
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
           std::fflush(file_) == 0;
}

bool Writer::Append(std::int64_t firstFrame, const std::vector<Frame>& frames) {
    // No frames is a success and writes nothing, so a caller may flush at any moment without
    // leaving empty chunks.
    if (frames.empty()) return true;
    std::string raw;
    EncodeFrames(firstFrame, frames, raw);
    return Chunk('F', raw);
}

// Closes the file even when the end record can't be written; the result tells whether it was.
// Called again, it finds no file and returns false.
bool Writer::Close(const Json& end) {
    const bool ok = Chunk('E', end.dump());
    if (file_) std::fclose(file_);
    file_ = nullptr;
    return ok;
}

// Builds the complete file in memory and opens the target only afterwards, unlike Writer, which
// puts out each chunk as it comes.
bool WriteFile(const std::filesystem::path& file, const Recording& recording, std::string& error) {
    std::string bytes = Preamble() + ChunkBytes('H', recording.header.dump());
    // Chunks of a few seconds each, as a run writes them.
    constexpr std::size_t kPerChunk = 600;
    for (std::size_t i = 0; i < recording.frames.size(); i += kPerChunk) {
        const auto from = recording.frames.begin() + static_cast<std::ptrdiff_t>(i);
        const auto to = recording.frames.begin() +
                        static_cast<std::ptrdiff_t>(std::min(i + kPerChunk, recording.frames.size()));
        std::string raw;
        // The index counts from 0 and frame numbers from 1. With 1500 frames the chunks start at
        // frames 1, 601 and 1201 and hold 600, 600 and 300.
        EncodeFrames(static_cast<std::int64_t>(i + 1), std::vector<Frame>(from, to), raw);
        bytes += ChunkBytes('F', raw);
    }
    // A null `end` is left out, so a recording that stopped early still reads as one after being
    // rewritten.
    if (!recording.end.is_null()) bytes += ChunkBytes('E', recording.end.dump());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream keeps an earlier failure, so this one test also covers a file that couldn't be
    // opened and a write that fell short.
    if (!out.flush()) {
        error = "cannot write the recording " + file.string();
        return false;
    }
    return true;
}

// ---- the reader ----

bool ReadBytes(const std::string& bytes, Recording& recording, std::string& error) {
    recording = Recording{};
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a Brimo Merge recording";
        return false;
    }
    const std::uint32_t version = Word(bytes, sizeof kMagic);
    if (version != kFormatVersion) {
        error = "a recording of format version " + std::to_string(version) +
                "; this program reads version " + std::to_string(kFormatVersion) + " only";
        return false;
    }
    std::size_t at = sizeof kMagic + 4;
    bool haveHeader = false;
    while (at < bytes.size()) {
        // Tested only while bytes remain, so the end record may close the file but nothing may
        // come after it.
        if (!recording.end.is_null()) {
            error = "bytes follow the end record";
            return false;
        }
        if (bytes.size() - at < 13) {
            error = "the recording is cut short inside a chunk's heading (at byte " +
                    std::to_string(at) + ")";
            return false;
        }
        const char kind = bytes[at];
        const std::uint64_t stored = Word(bytes, at + 1), raw = Word(bytes, at + 5),
                            crc = Word(bytes, at + 9);
        at += 13;
        if (kind != 'H' && kind != 'F' && kind != 'E') {
            error = "an unknown chunk at byte " + std::to_string(at - 13);
            return false;
        }
        // `at` never passes the end of the bytes, so this subtraction can't wrap; the check keeps
        // that true for the advance by `stored` below.
        if (stored > bytes.size() - at) {
            error = "the recording is cut short inside a chunk (at byte " + std::to_string(at) + ")";
            return false;
        }
        if (raw > kMaxChunkBytes) {
            error = "a chunk claims " + std::to_string(raw) + " bytes: damaged";
            return false;
        }
        std::string payload(static_cast<std::size_t>(raw), '\0');
        // Goes in as the buffer's size and comes back as the bytes produced. A payload that
        // unpacks to more fails in zlib, and one that unpacks to less fails the comparison with
        // `raw`.
        uLongf got = static_cast<uLongf>(raw);
        if (uncompress(reinterpret_cast<Bytef*>(payload.data()), &got,
                       reinterpret_cast<const Bytef*>(bytes.data() + at),
                       static_cast<uLong>(stored)) != Z_OK ||
            got != raw ||
            crc32(0, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(raw)) !=
                crc) {
            error = "a damaged chunk at byte " + std::to_string(at - 13) +
                    " (its checksum or compression does not hold)";
            return false;
        }
        at += static_cast<std::size_t>(stored);
        if (!haveHeader && kind != 'H') {
            error = "the recording does not start with its header";
            return false;
        }
        if (kind == 'H') {
            if (haveHeader) {
                error = "a second header";
                return false;
            }
            // Parses with exceptions turned off: malformed text yields a discarded value, which
            // isn't an object and so fails the next test.
            recording.header = Json::parse(payload, nullptr, false);
            if (!recording.header.is_object()) {
                error = "the header is not a JSON object";
                return false;
            }
            haveHeader = true;
        } else if (kind == 'F') {
            if (!DecodeFrames(payload, recording.frames, error)) return false;
        } else {
            recording.end = Json::parse(payload, nullptr, false);
            if (!recording.end.is_object()) {
                error = "the end record is not a JSON object";
                return false;
            }
        }
    }
    // Reached when no chunk follows the preamble at all, as in a file of just those twelve bytes.
    if (!haveHeader) {
        error = "the recording has no header";
        return false;
    }
    return true;
}

// Loads the whole file before checking it, and puts the file's name in front of whatever ReadBytes
// reports.
bool ReadFile(const std::filesystem::path& file, Recording& recording, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + file.string();
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (!ReadBytes(bytes, recording, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace brimo::recording
