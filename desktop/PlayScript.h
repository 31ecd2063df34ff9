#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "runtime/app/EngineSystem.h"

namespace brimo {

/// A headless play script: {"seed": 1, "actions": [{"at": 0.5, "key": "S"}, ...]}. Each action
/// has a time "at" in simulated seconds and exactly one verb key ("key", "pointer", "quit",
/// ...); verbs are registered by the parts of the program that understand them, so a script
/// is checked in full before the game starts.
class PlayScript {
  public:
    using Json = nlohmann::ordered_json;
    /// Returns an error text for a malformed argument, or "".
    using Validator = std::function<std::string(const Json& argument)>;
    /// Performs the action; returns false to be asked again next frame (e.g. "wait until a
    /// ball is ready"), which holds back the actions after it.
    using Runner = std::function<bool(const Json& argument)>;

    struct Action {
        double at = 0;
        std::string verb;
        std::shared_ptr<const Json> argument;
        std::size_t index = 0;
    };

    /// The latest time an action may name, and the longest a verb may hold the script: a
    /// day of simulated time keeps every frame count derived from a script in range.
    static constexpr double kMaxSeconds = 86400;

    void RegisterVerb(std::string verb, Validator validate, Runner run);
    bool HasVerb(const std::string& verb) const { return verbs_.contains(verb); }

    /// Parses and checks a script; on failure returns false and sets error (with the action's
    /// index and the reason).
    bool Load(const std::string& text, std::string& error);
    bool LoadFile(const std::filesystem::path& file, std::string& error);
    /// Checks the loaded actions again, for validators that know more once the program is
    /// put together (the report's field names); false with error set as by Load.
    bool Recheck(std::string& error) const;

    std::optional<std::uint64_t> seed() const { return seed_; }
    const std::vector<Action>& actions() const { return actions_; }
    bool HasQuit() const;
    double LastActionTime() const;

    /// Runs every action that is due at simulated time `now`; returns how many ran.
    std::size_t RunDue(double now);
    bool Finished() const { return next_ >= actions_.size(); }
    /// The first action that has not run yet (the one running, inside a runner); null when
    /// every action has run.
    const Action* Pending() const { return Finished() ? nullptr : &actions_[next_]; }
    /// "action 3 (click)": how messages name an action.
    static std::string Describe(const Action& action);

  private:
    /// "\"verb\": why" when the verb's validator refuses the argument, else "".
    std::string Check(const std::string& verb, const Json& argument) const;

    struct Verb {
        Validator validate;
        Runner run;
    };
    std::map<std::string, Verb> verbs_;
    std::vector<Action> actions_;
    std::optional<std::uint64_t> seed_;
    std::size_t next_ = 0;
};

/// Feeds a play script into the frame loop: due actions run at the start of a frame, before
/// any component sees the input.
class PlayScriptSystem : public rt::EngineSystem {
  public:
    explicit PlayScriptSystem(PlayScript& script) : script_(script) {}
    void OnBeginFrame() override;

  private:
    PlayScript& script_;
};

}  // namespace brimo
