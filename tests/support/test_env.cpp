// Gives every test program TARNWICK_SOURCE_DIR and TARNWICK_BIN_DIR (where build/bin is)
// unless the environment already names them.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("TARNWICK_SOURCE_DIR", TARNWICK_TEST_SOURCE_DIR, 0);
        setenv("TARNWICK_BIN_DIR", TARNWICK_TEST_BIN_DIR, 0);
    }
};

const TestEnvironment environment;

}  // namespace
