// Gives every test program TARNWICK_SOURCE_DIR and TARNWICK_BIN_DIR (where build/bin is)
// unless the environment already names them, and a data folder of its own (XDG_DATA_HOME), so
// that no test writes the activity log of the user who runs it. The session bus is one that is
// not there (as on a machine without a desktop): no test shows notices on the user's desktop;
// the notification tests start a bus of their own.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("TARNWICK_SOURCE_DIR", TARNWICK_TEST_SOURCE_DIR, 0);
        setenv("TARNWICK_BIN_DIR", TARNWICK_TEST_BIN_DIR, 0);
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "tarnwick-test-data-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            dataHome = pattern;
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dataHome + "/no-bus").c_str(), 1);
        }
    }
    ~TestEnvironment() {
        // Only the process that made the folder removes it (not a child that exits).
        if (!dataHome.empty() && getpid() == owner) {
            std::error_code ec;
            std::filesystem::remove_all(dataHome, ec);
        }
    }
    std::string dataHome;
    pid_t owner = getpid();
};

const TestEnvironment environment;

}  // namespace
