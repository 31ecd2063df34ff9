#pragma once

#include <string>

namespace VexaGames::BuildTools::Config {

/// One language's entry of the build configuration.
struct LocalizedConfig {
    /// Language code matched against the app language ("cn" or "en").
    std::string lang;
    /// Address template of the remote game configuration for this language.
    std::string configURL;
    std::string logo;
    std::string iosLangName;
    std::string applicationName;
    /// App key of the TalkingData service for this language; a per-build value.
    std::string talkingDataKey;
};

}  // namespace VexaGames::BuildTools::Config
