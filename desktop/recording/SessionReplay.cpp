#include "desktop/recording/SessionReplay.h"

#include <cmath>
#include <cstdio>
#include <deque>

#include "desktop/recording/RecordingClocks.h"
#include "desktop/recording/SessionRecorder.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/app/Engine.h"

namespace brimo::recording {

namespace {

constexpr std::size_t kMaxNotes = 20;

}  // namespace

// Shared with the stand-ins, which the process-wide client may keep past the replay.
struct Notes {
    std::mutex mutex;
    std::vector<std::string> lines;
    // Once kMaxNotes lines are held, a text is neither logged nor stored. The lock covers the size
    // test and the push together, which keeps the bound exact when several threads add.
    void Add(std::string text) {
        std::lock_guard lock(mutex);
        if (lines.size() < kMaxNotes) {
            rt::Log::Warning("replay: " + text);
            lines.push_back(std::move(text));
        }
    }
};

namespace {

std::string FrameText(std::int64_t frame) {
    return "frame " + std::to_string(frame);
}

// Sixteen digits with leading zeros and the terminator fill the 17 bytes: 255 becomes
// 00000000000000ff. CheckEnd compares this text with the end record's digest, so width and lower
// case matter.
std::string Hex(std::uint64_t v) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
    return hex;
}

}  // namespace

// The network of one client, as the recording has it.
struct SessionReplay::Served : public rt::HttpStandIn {
    std::shared_ptr<const Recording> recording;
    std::uint8_t client = 0;
    std::shared_ptr<Notes> notes;
    std::map<std::uint64_t, HttpSent> sends;
    std::int64_t lastFrame = 0;
    std::mutex blockingMutex;
    std::map<std::string, std::deque<HttpBlocking>> blocking;

    // Requests are matched by serial number, so the run has to number its requests as the recorded
    // run did. A mismatch is only noted; Due still delivers the answer recorded for that serial.
    void Sent(std::uint64_t serial, const rt::HttpRequest& request) override {
        auto it = sends.find(serial);
        const std::string frame = FrameText(rt::Time::state().frame);
        if (it == sends.end())
            notes->Add(frame + ": request " + std::to_string(serial) + " to " + request.url +
                       " is not in the recording");
        else if (it->second.url != request.url ||
                 it->second.method != static_cast<std::uint8_t>(request.method))
            notes->Add(frame + ": request " + std::to_string(serial) + " went to " + request.url +
                       " where the recording's went to " + it->second.url);
    }
    std::vector<Answer> Due() override {
        std::vector<Answer> due;
        const std::int64_t frame = rt::Time::state().frame;
        // A second call within a frame, or a frame outside the recording, delivers nothing.
        // Without the lastFrame test an answer could arrive twice.
        if (frame <= lastFrame || frame < 1 ||
            frame > static_cast<std::int64_t>(recording->frames.size()))
            return due;
        lastFrame = frame;
        for (const Event& e : recording->frames[static_cast<std::size_t>(frame - 1)].events) {
            const auto* a = std::get_if<HttpAnswer>(&e);
            if (!a || a->client != client) continue;
            Answer answer;
            answer.serial = a->serial;
            answer.response.status = a->status;
            answer.response.error = a->error;
            answer.response.body = a->body;
            for (const auto& [name, value] : a->headers) answer.response.headers[name] = value;
            answer.reached = a->reached;
            due.push_back(std::move(answer));
        }
        return due;
    }
    // Takes the oldest unused answer recorded for this URL, so two requests to one URL get its
    // first and then its second answer, whatever other URLs are asked in between. With none left
    // the request fails with an error text.
    rt::HttpResponse AnswerBlocking(const rt::HttpRequest& request) override {
        rt::HttpResponse r;
        std::lock_guard lock(blockingMutex);
        auto it = blocking.find(request.url);
        if (it == blocking.end() || it->second.empty()) {
            notes->Add("a blocking request to " + request.url + " is not in the recording");
            r.error = "not in the recording (a replay has no network)";
            return r;
        }
        const HttpBlocking& b = it->second.front();
        r.status = b.status;
        r.error = b.error;
        r.body = b.body;
        // The entry is removed last because b refers into the queue.
        it->second.pop_front();
        return r;
    }
};

SessionReplay::SessionReplay(std::shared_ptr<const Recording> recording,
                             std::function<Json()> state, std::function<void(bool)> focus)
    : recording_(std::move(recording)), state_(std::move(state)), focus_(std::move(focus)) {
    // Flattens the fills of all frames into one list, which Fill walks by position and not by
    // frame.
    for (const Frame& f : recording_->frames)
        for (const Event& e : f.events)
            if (const auto* fill = std::get_if<AdFill>(&e)) fills_.push_back(*fill);
    drawnEveryFrame_ =
        recording_->header.value("drawn_every_frame", recording_->header.value("window", false));
}

void SessionReplay::OnDraw() {
    if (!drawnEveryFrame_ || !engine()) return;
    // A copy: laying out may enable or disable a canvas.
    const std::vector<rt::Canvas*> canvases = engine()->canvases();
    for (rt::Canvas* canvas : canvases)
        if (canvas->IsSortingSlot()) canvas->UpdateLayoutIfChanged();
}

SessionReplay::~SessionReplay() {
    // The clients are held as plain pointers, so both must outlive the replay.
    for (rt::Http* client : clients_) client->SetStandIn(nullptr);
}

std::unique_ptr<rt::Clock> SessionReplay::MakeClock(const Recording& recording,
                                                    std::function<std::int64_t()>& calendar) {
    const Json& clock = recording.header["clock"];
    const std::int64_t start = clock.value("start_ms", std::int64_t{0});
    // Kind "real" repeats the recorded step of each frame; any other kind, or none, gets a clock
    // with one fixed step, 1/60 s unless the header names another.
    if (clock.value("kind", std::string()) == "real") {
        std::vector<std::int64_t> steps;
        steps.reserve(recording.frames.size());
        for (const Frame& f : recording.frames) steps.push_back(f.stepMicros);
        auto replayed = std::make_unique<ReplayedClock>(std::move(steps), start);
        calendar = replayed->CalendarSource();
        return replayed;
    }
    auto simulated =
        std::make_unique<rt::SimulatedClock>(clock.value("frame_time", 1.0 / 60.0), start);
    calendar = simulated->CalendarSource();
    return simulated;
}

void SessionReplay::Serve(rt::Http& run, rt::Http& shared) {
    auto notes = std::make_shared<Notes>();
    for (std::uint8_t client : {std::uint8_t{0}, std::uint8_t{1}}) {
        auto served = std::make_shared<Served>();
        served->recording = recording_;
        served->client = client;
        served->notes = notes;
        for (const Frame& f : recording_->frames)
            for (const Event& e : f.events) {
                if (const auto* s = std::get_if<HttpSent>(&e); s && s->client == client)
                    served->sends[s->serial] = *s;
                if (const auto* b = std::get_if<HttpBlocking>(&e); b && b->client == client)
                    served->blocking[b->url].push_back(*b);
            }
        served_.push_back(served);
    }
    run.SetStandIn(served_[0]);
    shared.SetStandIn(served_[1]);
    clients_ = {&run, &shared};
}

void SessionReplay::Note(std::string text) {
    // Before Serve there is no note list yet, and the text is dropped.
    if (!served_.empty()) served_[0]->notes->Add(std::move(text));
}

std::vector<std::string> SessionReplay::notes() const {
    if (served_.empty()) return {};
    std::lock_guard lock(served_[0]->notes->mutex);
    return served_[0]->notes->lines;
}

// The nth call gets the nth recorded decision. A load of another format or unit is noted but still
// uses up its entry, which keeps later loads aligned by count. Once the list is exhausted, the
// run's own draw decides.
bool SessionReplay::Fill(int format, const std::string& unit, bool drawn) {
    if (nextFill_ >= fills_.size()) {
        Note(FrameText(rt::Time::state().frame) + ": an ad load of " + unit +
             " is not in the recording");
        return drawn;
    }
    const AdFill& recorded = fills_[nextFill_++];
    if (recorded.format != format || recorded.unit != unit)
        Note(FrameText(rt::Time::state().frame) + ": an ad load of " + unit +
             " where the recording loaded " + recorded.unit);
    return recorded.filled;
}

void SessionReplay::OnBeginFrame() {
    const std::int64_t frame = rt::Time::state().frame;
    if (frame < 1 || frame > frames()) return;
    // input_ lives across frames, so whatever this frame's events do not mention stays as
    // BeginFrame leaves it.
    input_.BeginFrame();
    for (const Event& e : recording_->frames[static_cast<std::size_t>(frame - 1)].events) {
        if (const auto* p = std::get_if<PointerAt>(&e)) {
            input_.position = {p->x, p->y};
        } else if (const auto* b = std::get_if<Buttons>(&e)) {
            input_.held = b->held;
            input_.down = b->down;
            input_.up = b->up;
        } else if (const auto* k = std::get_if<KeysHeld>(&e)) {
            // KeysHeld lists the complete set of held keys, so the old set is cleared first,
            // whereas KeysDown only adds. Codes beyond the array are skipped.
            input_.keys.fill(false);
            for (std::uint8_t key : k->keys)
                if (key < input_.keys.size()) input_.keys[key] = true;
        } else if (const auto* d = std::get_if<KeysDown>(&e)) {
            for (std::uint8_t key : d->keys)
                if (key < input_.keysDown.size()) input_.keysDown[key] = true;
        } else if (const auto* t = std::get_if<Typed>(&e)) {
            input_.text += t->text;
        } else if (const auto* c = std::get_if<Composition>(&e)) {
            input_.composition = c->text;
        } else if (const auto* f = std::get_if<Focus>(&e)) {
            if (focus_) focus_(f->gained);
        }
    }
    rt::Input::state() = input_;
}

void SessionReplay::OnEndFrame() {
    const std::int64_t frame = rt::Time::state().frame;
    if (frame < 1 || frame > frames()) return;
    for (const Event& e : recording_->frames[static_cast<std::size_t>(frame - 1)].events)
        if (const auto* d = std::get_if<Digest>(&e))
            Compare(*d, frame, rt::Time::state().realtime);
}

void SessionReplay::Compare(const Digest& recorded, std::int64_t frame, double seconds) {
    const Json summary = state_();
    ++compared_;
    // Later digests are still computed and counted, but they do not replace the first difference.
    if (StateDigest(summary) == recorded.value || difference_) return;
    difference_ = Difference{frame, seconds,
                             DescribeDifference(Json::parse(recorded.state, nullptr, false), summary)};
}

void SessionReplay::CheckEnd(std::int64_t framesRun, double seconds) {
    const Json& end = recording_->end;
    // A run that stopped earlier or later than the recording is not compared, since its state
    // belongs to another moment; compared_ then stays as it was.
    if (!end.is_object() || framesRun != frames() || !end.contains("digest")) return;
    const Json summary = state_();
    ++compared_;
    if (Hex(StateDigest(summary)) == end.value("digest", std::string()) || difference_) return;
    difference_ = Difference{framesRun, seconds,
                             DescribeDifference(end.value("state", Json::object()), summary)};
}

std::string DescribeDifference(const Json& recorded, const Json& now) {
    std::string out;
    int listed = 0;
    auto add = [&](const std::string& key, const Json& was, const Json& is) {
        // Six figures are listed, the seventh adds ", ..." and further ones add nothing.
        if (listed++ == 6) {
            out += ", ...";
            return;
        }
        if (listed > 6) return;
        if (!out.empty()) out += ", ";
        out += key + " " + (is.is_null() ? std::string("absent") : is.dump()) + " (recorded " +
               (was.is_null() ? std::string("absent") : was.dump()) + ")";
    };
    if (recorded.is_object() && now.is_object()) {
        // The first pass finds changed and new figures, the second those that have vanished. With
        // {"score":118,"gold":5} recorded and {"score":120} now, the text is: score 120 (recorded
        // 118), gold absent (recorded 5).
        for (const auto& [key, value] : now.items())
            if (!recorded.contains(key) || recorded[key] != value)
                add(key, recorded.contains(key) ? recorded[key] : Json(), value);
        for (const auto& [key, value] : recorded.items())
            if (!now.contains(key)) add(key, value, Json());
    }
    return out.empty() ? "the figures agree; the scene's objects (places, scales, what is "
                         "active) differ"
                       : out;
}

}  // namespace brimo::recording
