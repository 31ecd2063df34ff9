#pragma once

#include <string>

#include "runtime/routine/Routine.h"

namespace VexaGames::Config {

/// An optional hook that may replace the downloaded document, e.g. by one from a remote-config
/// service. The loader runs `loadConfig` to its end on its own host, then reads `getConfig`.
class ThirdPartyConfigLoader {
  public:
    virtual ~ThirdPartyConfigLoader() = default;

    /// A routine that ends once the hook has a document. `defaultConfig` is the downloaded
    /// text; the hook itself honours `timeout`, in seconds.
    virtual rt::Routine loadConfig(std::string defaultConfig, float timeout) = 0;
    /// The hook's document text; an empty or unparsable one leaves the downloaded one in force.
    virtual std::string getConfig() = 0;
};

}  // namespace VexaGames::Config
