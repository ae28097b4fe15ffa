// The CSV writer of tarnwick-detect on its own, where a whole run is not needed to show it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/AppError.h"
#include "tools/detect/CsvWriter.h"

namespace tarnwick::detect::testing {
namespace {

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A header that cannot be written (a disk full from the start) fails naming the file, and the
// writer that was not made keeps no descriptor open: RunDetect may run many times in one process.
TEST(CsvWriter, HeaderThatCannotBeWrittenFailsAndLeavesNoDescriptorOpen) {
    const std::size_t before = OpenDescriptors();
    for (int run = 0; run < 3; ++run) {
        try {
            CsvWriter csv("/dev/full");
            ADD_FAILURE() << "the header was reported written";
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), "CSV file /dev/full: cannot write: No space left on device");
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace tarnwick::detect::testing
