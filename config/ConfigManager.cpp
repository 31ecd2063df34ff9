#include "config/ConfigManager.h"

#include "config/BrimoConfig.h"
#include "config/ConfigManagerImpl.h"

// The app's one loader. Other configuration types include ConfigManagerImpl.h where they
// instantiate theirs.
template class VexaGames::Config::ConfigManager<BrimoConfig>;
