// Free disk space in bytes, KBytes and MBytes.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <QFile>
#include <QTemporaryDir>

#include "commands/mGetFree.h"

namespace tarnwick {
namespace {

// Returns a query that ignores the path and always answers with the given count, or with no value,
// so the unit conversions run without a file system.
FreeBytesQuery Fixed(std::optional<std::uint64_t> bytes) {
    return [bytes](const QString&) { return bytes; };
}

struct FreeCase {
    std::optional<std::uint64_t> bytes;
    const char* inBytes;
    const char* inKBytes;
    const char* inMBytes;
};

TEST(DiskFree, WholeUnitsWithTheFractionCutOff) {
    // 2^30 bytes. Each unit divides by 1024 and drops the remainder: 1536 * 1024 = 1572864 bytes
    // is 1536 KBytes and 1.5 MBytes, shown as 1; 1048575 bytes is 1023.999 KBytes, shown as 1023.
    const std::uint64_t gib = 1073741824;
    const FreeCase cases[] = {
        {1536 * 1024, "1572864", "1536", "1"},
        {5 * gib, "5368709120", "5242880", "5120"},
        {1048575, "1048575", "1023", "0"},
        {1023, "1023", "0", "0"},
        {0, "0", "0", "0"},
        // A query that fails reads as 0 free bytes.
        {std::nullopt, "0", "0", "0"},
        // Counts beyond 32 and 53 bits stay exact.
        {18446744073709551615ull, "18446744073709551615", "18014398509481983", "17592186044415"},
    };
    for (const FreeCase& c : cases) {
        const auto query = Fixed(c.bytes);
        EXPECT_EQ(DiskFreeBytes("/any", query), c.inBytes);
        EXPECT_EQ(DiskFreeKBytes("/any", query), c.inKBytes);
        EXPECT_EQ(DiskFreeMBytes("/any", query), c.inMBytes) << c.inBytes;
    }
    EXPECT_TRUE(HasDiskFreeSpaceEx());
}

TEST(DiskFree, TheFileSystemThatHoldsThePathAlsoForAFileNotMadeYet) {
    QTemporaryDir dir;
    struct statvfs st {};
    ASSERT_EQ(statvfs(QFile::encodeName(dir.path()).constData(), &st), 0);
    // f_bavail counts blocks of f_frsize bytes, and widening before the product keeps it in 64
    // bits.
    const std::uint64_t expected = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    const auto folder = StatvfsFreeBytes(dir.path());
    // A path under directories that do not exist must still give the free space of the file system
    // holding the temporary directory.
    const auto newFile = StatvfsFreeBytes(dir.filePath("not/made/yet.avi"));
    ASSERT_TRUE(folder && newFile);
    // Other programs write meanwhile: the same file system within a few MBytes.
    EXPECT_NEAR(static_cast<double>(*folder), static_cast<double>(expected), 64.0 * 1048576);
    EXPECT_NEAR(static_cast<double>(*newFile), static_cast<double>(*folder), 64.0 * 1048576);
    // Assumes the temporary file system has at least one MByte available.
    EXPECT_NE(DiskFreeMBytes(dir.path()), "0");
}

}  // namespace
}  // namespace tarnwick
