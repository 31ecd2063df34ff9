/*
 * Loads a JSON play script, checks it in full and then runs its actions as simulated time passes.
 * Verbs have to be registered before Load, which refuses names it does not find in verbs_. Load
 * leaves a time-ordered list in actions_ and sets next_ to its start; RunDue moves next_ forward
 * as actions complete. PlayScriptSystem calls RunDue at the start of each frame.
 */
#include "desktop/PlayScript.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/json/JsonText.h"
#include "runtime/time/Time.h"

namespace brimo {

void PlayScript::RegisterVerb(std::string verb, Validator validate, Runner run) {
    // Registering a name again replaces its validator and runner. Loaded actions keep only the
    // verb's name and look it up when run, so they get the replacement too.
    verbs_[std::move(verb)] = Verb{std::move(validate), std::move(run)};
}

bool PlayScript::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // On Linux a folder can be opened as a stream and fails only when read, so it is caught here
    // with a clear message. With the error_code form a missing file does not throw but falls
    // through to the open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = "--script " + file.string() + " is a folder; it takes a JSON play script file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read script " + file.string();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Load(ss.str(), error);
}

bool PlayScript::Load(const std::string& text, std::string& error) {
    rt::json::Result<Json> parsed = rt::json::ParseText(text);
    if (!parsed) {
        error = "script is not valid JSON: " + parsed.error;
        return false;
    }
    const Json& doc = *parsed;
    if (!doc.is_object()) {
        error = "script must be a JSON object with \"actions\"";
        return false;
    }
    // Unknown keys are errors, so a misspelt "sed" is reported instead of being silently ignored.
    for (auto& [key, value] : doc.items()) {
        if (key != "seed" && key != "actions") {
            error = "unknown script key \"" + key + "\"";
            return false;
        }
    }
    if (auto s = doc.find("seed"); s != doc.end()) {
        if (!s->is_number_unsigned()) {
            error = "\"seed\" must be a non-negative integer";
            return false;
        }
        seed_ = s->get<std::uint64_t>();
    }
    auto list = doc.find("actions");
    if (list == doc.end() || !list->is_array()) {
        error = "script needs an \"actions\" array";
        return false;
    }
    std::vector<Action> actions;
    double previous = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& a = (*list)[i];
        std::string where = "action " + std::to_string(i) + ": ";
        if (!a.is_object()) {
            error = where + "must be an object";
            return false;
        }
        auto at = a.find("at");
        // Written as a negated >= so that a NaN, for which every ordered comparison is false,
        // would be refused as well.
        if (at == a.end() || !at->is_number() || !(at->get<double>() >= 0)) {
            error = where + "needs \"at\", a time in seconds >= 0";
            return false;
        }
        if (!(at->get<double>() <= kMaxSeconds)) {
            error =
                where + "\"at\" must be at most " + std::to_string(int(kMaxSeconds)) + " seconds";
            return false;
        }
        Action action;
        action.at = at->get<double>();
        action.index = i;
        // Equal times are allowed and keep their order in the file. RunDue stops at the first
        // action that is not due, and LastActionTime reads the last entry, so both depend on this
        // order.
        if (action.at < previous) {
            error = where + "actions must be in time order";
            return false;
        }
        previous = action.at;
        for (auto& [key, value] : a.items()) {
            if (key == "at") continue;
            // Tested before the lookup, so a second key is reported as a second verb even if its
            // name is unknown.
            if (!action.verb.empty()) {
                error = where + "has two verbs, \"" + action.verb + "\" and \"" + key + "\"";
                return false;
            }
            auto verb = verbs_.find(key);
            if (verb == verbs_.end()) {
                error = where + "unknown action \"" + key + "\"";
                return false;
            }
            if (std::string why = Check(key, value); !why.empty()) {
                error = where + why;
                return false;
            }
            action.verb = key;
            // The argument is copied because the parsed document ends with this function; the
            // shared pointer lets copies of an Action share that one value.
            action.argument = std::make_shared<Json>(value);
        }
        if (action.verb.empty()) {
            error = where + "names no action";
            return false;
        }
        actions.push_back(std::move(action));
    }
    // Reached only after every action has passed, so a refused script does not replace the action
    // list.
    actions_ = std::move(actions);
    next_ = 0;
    return true;
}

// The verb must be registered, since at() throws otherwise. A verb without a validator accepts any
// argument.
std::string PlayScript::Check(const std::string& verb, const Json& argument) const {
    const Validator& validate = verbs_.at(verb).validate;
    std::string why = validate ? validate(argument) : "";
    return why.empty() ? why : "\"" + verb + "\": " + why;
}

bool PlayScript::Recheck(std::string& error) const {
    for (const Action& a : actions_)
        if (std::string why = Check(a.verb, *a.argument); !why.empty()) {
            error = "action " + std::to_string(a.index) + ": " + why;
            return false;
        }
    return true;
}

std::string PlayScript::Describe(const Action& action) {
    return "action " + std::to_string(action.index) + " (" + action.verb + ")";
}

bool PlayScript::HasQuit() const {
    for (const Action& a : actions_)
        if (a.verb == "quit") return true;
    return false;
}

double PlayScript::LastActionTime() const {
    return actions_.empty() ? 0 : actions_.back().at;
}

std::size_t PlayScript::RunDue(double now) {
    std::size_t ran = 0;
    // The small tolerance lets "at": 0.5 run in the frame that ends at 0.5 despite float sums.
    while (next_ < actions_.size() && actions_[next_].at <= now + 1e-9) {
        const Action& a = actions_[next_];
        // A runner that returns false leaves next_ where it is, so the same action is tried first
        // on the next call and later ones wait, even if due. next_ moves only after the run, which
        // is why Pending() names the current action inside a runner.
        if (!verbs_.at(a.verb).run(*a.argument)) break;
        ++next_;
        ++ran;
    }
    return ran;
}

void PlayScriptSystem::OnBeginFrame() {
    script_.RunDue(rt::Time::state().realtime);
}

}  // namespace brimo
