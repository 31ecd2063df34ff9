// The play-script actions the program understands; the game adds "drop".
#include "desktop/GameHost.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "ads/AdScriptSupport.h"
#include "desktop/NativeOverlay.h"
#include "game/GameScriptSupport.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/PointerRouter.h"
#include "ui_framework/WindowRegistry.h"

namespace brimo {

using Json = nlohmann::ordered_json;

namespace {

// Far beyond any screen, and well inside what a float holds.
constexpr double kMaxCoordinate = 1e6;

bool NumberWithin(const Json& v, double low, double high) {
    // The type test comes first because get<double>() throws on anything that is not a number;
    // both ends belong to the range.
    return v.is_number() && v.get<double>() >= low && v.get<double>() <= high;
}

std::string CheckPoint(const Json& v) {
    // The validators share one convention: an empty string means the value is good, any other text
    // says what is wrong. The shape is settled first, so the loop below reads exactly two numbers.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return "needs [x, y]";
    for (const Json& c : v)
        if (!NumberWithin(c, -kMaxCoordinate, kMaxCoordinate))
            return "needs [x, y] within +-1000000 pixels";
    return "";
}

std::string NeedsTrue(const Json& v) {
    // The runners that go with this check ignore their value, so false is turned away here;
    // otherwise "quit" with false would still quit.
    return v.is_boolean() && v.get<bool>() ? "" : "needs true";
}

rt::Vec2 Point(const Json& v) {
    // Relies on CheckPoint having passed the value: it takes two elements without looking, and
    // get<float>() throws on a non-number.
    return {v[0].get<float>(), v[1].get<float>()};
}

// A report field against what a script wants: a value, or {"min": a, "max": b} for numbers.
bool FieldMatches(const Json& report, const std::string& field, const Json& want) {
    auto have = report.find(field);
    if (have == report.end()) return false;
    // A plain value has to be equal, and the JSON library compares integers with floating-point
    // numbers by value, so 3 matches 3.0. An object is taken as bounds, so a report field that is
    // itself an object cannot be matched this way.
    if (!want.is_object()) return *have == want;
    if (!have->is_number()) return false;
    double x = have->get<double>();
    // The negated comparison makes a NaN in the report fail either bound. With {"min": 2, "max":
    // 5} the values 2 and 5 match, 5.1 does not.
    if (want.contains("min") && !(x >= want["min"].get<double>())) return false;
    if (want.contains("max") && !(x <= want["max"].get<double>())) return false;
    return true;
}

std::string DescribeField(const Json& report, const std::string& field) {
    auto have = report.find(field);
    return field + " is " + (have == report.end() ? std::string("absent") : have->dump());
}

}  // namespace

std::string GameHost::CheckReportFields(const Json& v) const {
    // Checks the form that FieldMatches counts on, whose get<double>() on a bound would throw if a
    // string got through. "expect" and "wait" both validate with this, so they accept the same
    // conditions.
    if (!v.is_object() || v.empty()) return "needs an object of report fields";
    for (const auto& [field, want] : v.items()) {
        // The names are known once the program is put together; Prepare checks again then.
        if (prepared_ && std::find(reportFieldNames_.begin(), reportFieldNames_.end(), field) ==
                             reportFieldNames_.end())
            return "unknown report field \"" + field + "\"";
        if (!want.is_object()) continue;
        // Without this, an empty object would set no bound and FieldMatches would accept any
        // number in that field.
        if (want.empty()) return "\"" + field + "\": needs \"min\", \"max\" or both";
        for (const auto& [bound, value] : want.items()) {
            // FieldMatches ignores other keys, so a misspelt bound would make the condition hold
            // too easily.
            if (bound != "min" && bound != "max")
                return "\"" + field + "\": unknown key \"" + bound +
                       "\" (only \"min\" and \"max\")";
            if (!value.is_number()) return "\"" + field + "\": \"" + bound + "\" must be a number";
        }
    }
    return "";
}

void GameHost::RegisterCoreVerbs() {
    script_.RegisterVerb(
        "key",
        [](const Json& v) {
            return v.is_string() && rt::KeyFromName(v.get<std::string>()) != rt::KeyCode::None
                       ? std::string()
                       : std::string("needs a key name such as \"S\"");
        },
        [](const Json& v) {
            rt::KeyCode k = rt::KeyFromName(v.get<std::string>());
            rt::Input::KeyDown(k);
            rt::Input::KeyUp(k);  // a tap: down this frame, not held
            return true;
        });
    script_.RegisterVerb(
        "pointer",
        [](const Json& v) -> std::string {
            if (!v.is_object() || v.size() != 1)
                return "needs one of {\"down\"|\"move\"|\"up\": [x, y]}";
            auto [phase, point] = *v.items().begin();
            if (phase != "down" && phase != "move" && phase != "up")
                return "unknown pointer phase " + phase;
            return CheckPoint(point);
        },
        [](const Json& v) {
            auto [phase, point] = *v.items().begin();
            if (phase == "down")
                rt::Input::PointerDown(Point(point));
            else if (phase == "move")
                rt::Input::PointerMove(Point(point));
            else
                rt::Input::PointerUp(Point(point));
            return true;
        });
    script_.RegisterVerb("quit", NeedsTrue, [this](const Json&) {
        engine_->RequestQuit();
        return true;
    });
    script_.RegisterVerb(
        "screenshot",
        [](const Json& v) {
            return v.is_string() && !v.get<std::string>().empty() ? "" : "needs a file name";
        },
        [this](const Json& v) {
            std::filesystem::path file = v.get<std::string>();
            // A replay keeps the recorded run's pictures where they are.
            if (!options_.replay.empty()) {
                std::error_code ec;
                std::filesystem::create_directories(dataDir_ / "replay-shots", ec);
                file = dataDir_ / "replay-shots" / file.filename();
            }
            if (!SaveScreenshot(file)) FailAction("cannot write the screenshot " + file.string());
            return true;
        });
    // Windows open when the game gets there: a control is given a few seconds to appear.
    // Null while the action should wait; false (after failing the action) when it never came.
    auto activeControl = [this](const std::string& path) -> std::optional<rt::SceneObject*> {
        rt::SceneObject* control = rt::PointerRouter::FindControlByPath(path);
        if (control && control->activeInTree() && rt::PointerRouter::current()) {
            clickWaitSince_.reset();
            return control;
        }
        double now = rt::Time::state().realtime;
        if (!clickWaitSince_) clickWaitSince_ = now;
        if (now - *clickWaitSince_ < kClickWaitSeconds) return std::nullopt;
        FailAction("no active control " + path + " appeared within " +
                   std::to_string(int(kClickWaitSeconds)) + " s");
        clickWaitSince_.reset();
        return nullptr;
    };
    script_.RegisterVerb(
        "click",
        [](const Json& v) {
            return v.is_string() && !v.get<std::string>().empty() ? "" : "needs a control path";
        },
        [this, activeControl](const Json& v) {
            const std::string path = v.get<std::string>();
            std::optional<rt::SceneObject*> control = activeControl(path);
            if (!control) return false;
            if (*control && !rt::PointerRouter::current()->Click(**control))
                FailAction("the click on " + path + " reached no control");
            return true;
        });
    script_.RegisterVerb(
        "type",
        [](const Json& v) -> std::string {
            if (!v.is_object() || v.size() != 2 || !v.contains("control") || !v.contains("text"))
                return "needs {\"control\": path, \"text\": text}";
            if (!v["control"].is_string() || v["control"].get<std::string>().empty())
                return "\"control\" needs a control path";
            if (!v["text"].is_string()) return "\"text\" needs a text";
            return "";
        },
        [this, activeControl, typed = std::make_shared<bool>(false)](const Json& v) {
            // As a person types: a click focuses the field, the text arrives as typed input
            // (so the field's own character rules apply) and is added to what it holds. The
            // field takes it in the frame's update, so the next action waits for the next
            // frame.
            if (*typed) {
                *typed = false;
                return true;
            }
            const std::string path = v["control"].get<std::string>();
            std::optional<rt::SceneObject*> control = activeControl(path);
            if (!control) return false;
            if (!*control) return true;
            auto* field = (*control)->GetComponent<rt::InputField>();
            if (!field) {
                FailAction(path + " is no input field");
            } else if (!rt::PointerRouter::current()->Click(**control) || !field->isFocused()) {
                FailAction("the click on " + path + " did not focus it");
            } else {
                rt::Input::TextInput(v["text"].get<std::string>());
                *typed = true;
                return false;
            }
            return true;
        });
    // A drop waits, as a click does, until the board would take it, and then checks in the
    // next frame that it did (a red packet that came up in that very frame swallows the press):
    // a drop the board never takes fails the run instead of passing unnoticed.
    script_.RegisterVerb("drop", ValidateDropAction, [this](const Json& v) {
        const double now = rt::Time::state().realtime;
        if (dropPressedAt_) {
            const bool taken = DropsTaken() > *dropPressedAt_;
            dropPressedAt_.reset();
            if (taken) {
                dropWaitSince_.reset();
                return true;
            }
        }
        if (!dropWaitSince_) dropWaitSince_ = now;
        const std::int64_t before = DropsTaken();
        switch (TryDropAction(v)) {
            case DropAttempt::Pressed:
                dropPressedAt_ = before;
                return false;
            case DropAttempt::GameOver:
                dropWaitSince_.reset();
                return true;
            case DropAttempt::NotNow:
                break;
        }
        if (now - *dropWaitSince_ < kClickWaitSeconds) return false;
        FailAction("the board took no drop within " + std::to_string(int(kClickWaitSeconds)) +
                   " s (a ball, a clear board and no control under the point were needed)");
        dropWaitSince_.reset();
        return true;
    });
    script_.RegisterVerb("ad", ValidateAdAction, RunAdAction);
    // What the Android side would show natively: a toast-like tip and the rate dialog.
    script_.RegisterVerb(
        "native_tip", [](const Json& v) { return v.is_string() ? "" : "needs the tip's text"; },
        [](const Json& v) {
            NativeTip::Show(v.get<std::string>());
            return true;
        });
    script_.RegisterVerb("rate_prompt", NeedsTrue, [](const Json&) {
        RatePrompt::Show();
        return true;
    });
    script_.RegisterVerb(
        "open_window",
        [this](const Json& v) -> std::string {
            if (!v.is_string() || v.get<std::string>().empty()) return "needs a window class name";
            // Windows register while the program is put together; Prepare checks again then.
            if (prepared_ && !vexa::uiframework::WindowRegistry::Has(v.get<std::string>())) {
                std::string known;
                for (const std::string& name : vexa::uiframework::WindowRegistry::Names())
                    known += (known.empty() ? "" : ", ") + name;
                return "no window class " + v.get<std::string>() + " (there are: " + known + ")";
            }
            return "";
        },
        [this](const Json& v) {
            if (!vexa::uiframework::OpenWindowByName(v.get<std::string>()))
                FailAction("the window " + v.get<std::string>() + " did not open");
            return true;
        });
    script_.RegisterVerb(
        "expect", [this](const Json& v) { return CheckReportFields(v); },
        [this](const Json& v) {
            Json report = Report();
            for (auto& [field, want] : v.items())
                if (!FieldMatches(report, field, want))
                    FailAction("expectation failed at " +
                               std::to_string(rt::Time::realSeconds()) +
                               " s: " + DescribeField(report, field) + ", expected " + want.dump());
            return true;
        });
    script_.RegisterVerb(
        "sleep",
        [](const Json& v) {
            return NumberWithin(v, 0, PlayScript::kMaxSeconds) ? ""
                                                               : "needs seconds from 0 to 86400";
        },
        [this](const Json& v) {
            // Holds the script from the moment it is reached, unlike "at", which a wait may pass.
            double now = rt::Time::state().realtime;
            if (!sleepUntil_) sleepUntil_ = now + v.get<double>();
            if (now + 1e-9 < *sleepUntil_) return false;
            sleepUntil_.reset();
            return true;
        });
    script_.RegisterVerb(
        "wait", [this](const Json& v) { return CheckReportFields(v); },
        [this](const Json& v) {
            Json report = Report();
            bool all = true;
            for (auto& [field, want] : v.items()) all = all && FieldMatches(report, field, want);
            double now = rt::Time::state().realtime;
            if (all) {
                waitSince_.reset();
                return true;
            }
            if (!waitSince_) waitSince_ = now;
            if (now - *waitSince_ < kWaitSeconds) return false;
            FailAction("gave up waiting for " + v.dump() + " after " +
                       std::to_string(int(kWaitSeconds)) + " s");
            waitSince_.reset();
            return true;
        });
}

}  // namespace brimo
