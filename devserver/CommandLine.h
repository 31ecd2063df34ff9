#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "devserver/DevServer.h"

namespace brimo::devserver {

/// The command line of brimo-devserver, turned into server options.
struct CommandLine {
    DevServerOptions options;
    bool help = false;
    bool version = false;
    bool printEconomy = false;
    bool seedGiven = false;

    /// `args` without the program name. Throws std::invalid_argument with a message for the user.
    static CommandLine parse(const std::vector<std::string>& args);
    static std::string usage();

    /// $XDG_DATA_HOME/brimo/devserver.db, or ~/.local/share/brimo/devserver.db when unset.
    static std::filesystem::path defaultDbPath();
    /// The game's configuration documents: those of the installation this program belongs
    /// to (PREFIX/share/brimo/assets/Configs/GameConfig), else those of the source tree it
    /// was built from.
    static std::filesystem::path defaultConfigDir();
};

}  // namespace brimo::devserver
