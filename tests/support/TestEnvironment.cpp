// Linked into every test program: tests draw off screen, play no sound and read the
// checkout's assets, however they are started (ctest, the binary by hand, a debugger).
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("BRIMO_ASSETS", BRIMO_TEST_ASSETS, 0);
    }
};

const TestEnvironment environment;

}  // namespace
