// Writes settings to the store named on the command line as fast as it can, a new key each
// time, and after each write has returned prints its number: the kill test stops it with
// SIGKILL at some point and checks that every number printed is in the file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/storage/Prefs.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    rt::Prefs prefs = rt::Prefs::Open(argv[1]);
    if (!prefs.IsPersistent()) return 1;
    for (long i = 1;; ++i) {
        prefs.SetLong("k" + std::to_string(i), i);
        const std::string line = std::to_string(i) + "\n";
        if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
