/*
 * Collects what reaches a running session from outside (input, focus, ad fills, HTTP answers) as
 * events of the current frame. OnBeginFrame adds the input that changed, OnEndFrame seals the
 * frame with its clock step, and Flush hands full batches to the writer. HTTP events come through
 * taps that share a Sink with the recorder, possibly from other threads, so frame data has its own
 * mutex. Digests of the game state go in between, and Finish writes the remaining frames and the
 * end record.
 */
#include "desktop/recording/SessionRecorder.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "desktop/recording/RecordingClocks.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/PointerRouter.h"

namespace brimo::recording {

namespace {

}  // namespace

// Where the taps put what they see; cleared when the recorder goes, since the process-wide
// client (and a blocking exchange still running on another thread) may outlive it.
struct SessionRecorder::Sink {
    std::mutex mutex;
    SessionRecorder* recorder = nullptr;
    void Add(Event e) {
        // Held through the recorder's Add, so the destructor cannot finish while an event is being
        // passed on. The order is this mutex first, then the recorder's mutex_; taking them the
        // other way round could deadlock.
        std::lock_guard lock(mutex);
        if (recorder) recorder->Add(std::move(e));
    }
};

namespace {

// The recorder's view of one HTTP client.
class Tap : public rt::HttpTap {
  public:
    Tap(std::shared_ptr<SessionRecorder::Sink> sink, std::uint8_t client)
        : sink_(std::move(sink)), client_(client) {}
    void Sent(std::uint64_t serial, const rt::HttpRequest& request) override {
        // Client and serial together tie this event to the HttpAnswer that Delivered adds later.
        sink_->Add(HttpSent{client_, serial, static_cast<std::uint8_t>(request.method),
                            request.url});
    }
    void Delivered(std::uint64_t serial, const rt::HttpResponse& response,
                   std::optional<bool> reached) override {
        HttpAnswer a;
        a.client = client_;
        a.serial = serial;
        a.status = response.status;
        a.error = response.error;
        a.reached = reached;
        // Headers and body are copied because the event outlives the response it was made from.
        a.headers.assign(response.headers.begin(), response.headers.end());
        a.body = response.body;
        sink_->Add(std::move(a));
    }
    void AnsweredBlocking(const rt::HttpRequest& request,
                          const rt::HttpResponse& response) override {
        // A blocking exchange is one event, recorded when its answer is there, so it needs no
        // serial.
        sink_->Add(
            HttpBlocking{client_, request.url, response.status, response.error, response.body});
    }

  private:
    std::shared_ptr<SessionRecorder::Sink> sink_;
    std::uint8_t client_;
};

// Turns the key table into a list of pressed key codes in ascending order. Each code is stored in
// one byte, so KeyCode::Count must not exceed 256.
std::vector<std::uint8_t> KeysOf(const std::array<bool, static_cast<std::size_t>(rt::KeyCode::Count)>& keys) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

bool FieldHasFocus() {
    rt::PointerRouter* events = rt::PointerRouter::current();
    // With no router or nothing selected the answer is false: a dynamic_cast of null gives null.
    return events && dynamic_cast<rt::InputField*>(events->currentSelected()) != nullptr;
}

// The 64-bit FNV-1a hash: xor a byte in, then multiply, wrapping on overflow. Since h carries on
// from call to call, the order of the calls is part of the result.
void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
}

void MixObject(std::uint64_t& h, const rt::SceneObject& o) {
    // An inactive object hides its whole subtree from the digest.
    if (!o.activeInTree()) return;
    Mix(h, o.name().data(), o.name().size());
    const rt::Vec3 p = o.transform().localPosition();
    const rt::Vec3 s = o.transform().localScale();
    const float values[] = {p.x, p.y, p.z, s.x, s.y};
    // Hashes the bits of the floats, so even a difference in the last place, or 0.0 against -0.0,
    // changes the digest.
    Mix(h, values, sizeof values);
    for (const rt::SceneObject* child : o.children()) MixObject(h, *child);
}

}  // namespace

std::uint64_t StateDigest(const Json& summary) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const std::string text = summary.dump();
    Mix(h, text.data(), text.size());
    // Without a current scene the digest covers the summary alone.
    if (const rt::Scene* scene = rt::Scene::Current())
        for (const rt::SceneObject* root : scene->roots()) MixObject(h, *root);
    return h;
}

SessionRecorder::SessionRecorder(std::function<Json()> state)
    : state_(std::move(state)), sink_(std::make_shared<Sink>()) {
    sink_->recorder = this;
}

SessionRecorder::~SessionRecorder() {
    // Taps go first, then the pointer is cleared under the sink's lock, which waits for an Add
    // under way. A callback that still holds its tap afterwards finds a null recorder and drops
    // its event.
    Unwatch();
    std::lock_guard lock(sink_->mutex);
    sink_->recorder = nullptr;
}

void SessionRecorder::Unwatch() {
    // The clients are held by plain pointer, so they must still exist here. Clearing the list
    // makes a second call, as from the destructor after Finish, do nothing.
    for (rt::Http* client : watched_) client->SetTap(nullptr);
    watched_.clear();
}

bool SessionRecorder::Open(const std::filesystem::path& file, const Json& header,
                           std::string& error) {
    return writer_.Open(file, header, error);
}

void SessionRecorder::Watch(rt::Http& run, rt::Http& shared) {
    run.SetTap(std::make_shared<Tap>(sink_, 0));
    shared.SetTap(std::make_shared<Tap>(sink_, 1));
    watched_ = {&run, &shared};
}

bool SessionRecorder::Fill(int format, const std::string& unit, bool filled) {
    Add(AdFill{static_cast<std::uint8_t>(format), unit, filled});
    // Hands the outcome back unchanged, so a caller can record it in passing.
    return filled;
}

void SessionRecorder::Focus(bool gained) {
    // Qualified because inside this class plain Focus names the method, not the event.
    Add(recording::Focus{gained});
}

void SessionRecorder::Add(Event event) {
    std::lock_guard lock(mutex_);
    current_.events.push_back(std::move(event));
}

void SessionRecorder::RecordInput(const rt::Input::State& now) {
    // The state the frame would have seen had nothing come in: the last one with its frame
    // edges cleared, as the frame loop clears them.
    rt::Input::State quiet = last_;
    quiet.BeginFrame();
    // Kept with keys and text so that MaskPayoutDetails can later tell input typed into a field
    // from play.
    const bool inField = FieldHasFocus();
    std::lock_guard lock(mutex_);
    auto& events = current_.events;
    if (now.position.x != quiet.position.x || now.position.y != quiet.position.y)
        events.push_back(PointerAt{now.position.x, now.position.y});
    // Presses and releases are tested on their own: a button pressed and released within one frame
    // leaves held as it was, yet the click must be recorded.
    if (now.held != quiet.held || now.down || now.up)
        events.push_back(Buttons{now.held, now.down, now.up});
    if (now.keys != quiet.keys) events.push_back(KeysHeld{KeysOf(now.keys), inField});
    if (now.keysDown != quiet.keysDown) events.push_back(KeysDown{KeysOf(now.keysDown), inField});
    if (!now.text.empty()) events.push_back(Typed{now.text, inField});
    if (now.composition != quiet.composition) events.push_back(Composition{now.composition});
    last_ = now;
}

void SessionRecorder::OnBeginFrame() {
    RecordInput(rt::Input::state());
}

void SessionRecorder::OnEndFrame() {
    // A digest at the first frame of every simulated second.
    const long second = static_cast<long>(std::floor(rt::Time::state().realtime));
    // With realtime going 3.98, 4.01, 4.03, just the second frame gets a digest; a jump from 4.9
    // to 7.2 gives a single one, for second 7.
    if (second > lastDigestSecond_) {
        lastDigestSecond_ = second;
        const Json summary = state_();
        // Add locks mutex_ itself, so this must stay outside the locked block below; locking it
        // twice on one thread would hang.
        Add(Digest{StateDigest(summary), summary.dump()});
    }
    {
        std::lock_guard lock(mutex_);
        if (clock_) current_.stepMicros = clock_->lastStepMicros();
        pending_.push_back(std::move(current_));
        // A moved-from frame has no dependable content, so the next one starts from a new Frame.
        current_ = Frame{};
        ++framesDone_;
    }
    if (pending_.size() >= kFramesPerChunk) Flush();
    if (frameDone_) frameDone_();
}

bool SessionRecorder::Flush() {
    std::vector<Frame> frames;
    std::int64_t first;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock and writing outside it lets other threads add events while the
        // file is written.
        frames.swap(pending_);
        first = firstPending_;
        // Keeps chunk numbering continuous: after 60 frames starting at 0, the next chunk starts
        // at 60.
        firstPending_ += static_cast<std::int64_t>(frames.size());
    }
    // Frames taken while no file is open are dropped, though they still count in the numbering.
    // With a file open and nothing pending the answer is true.
    if (!writer_.open() || frames.empty()) return writer_.open();
    if (!writer_.Append(first, frames)) {
        // Logged at the first failure only; later flushes still try to write.
        if (!failed_) rt::Log::Error("the recording " + writer_.path().string() + " cannot be written");
        failed_ = true;
        return false;
    }
    return true;
}

Json SessionRecorder::EndRecord(const std::string& ended, const Json& report) const {
    Json end = Json::object();
    end["frames"] = framesDone_;
    end["ended"] = ended;
    const Json summary = state_();
    // Sixteen hex digits and the terminating zero. As text the digest stays exact, even for JSON
    // readers that keep numbers as doubles, which are exact only up to 2^53.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(StateDigest(summary)));
    end["digest"] = hex;
    end["state"] = summary;
    end["report"] = report;
    return end;
}

bool SessionRecorder::Finish(const Json& report) {
    if (!writer_.open()) return false;
    // Writes the last, partly filled chunk, which must precede the end record.
    Flush();
    // Exchanges ending now would land in no frame.
    Unwatch();
    return writer_.Close(EndRecord("run ended", report));
}

}  // namespace brimo::recording
