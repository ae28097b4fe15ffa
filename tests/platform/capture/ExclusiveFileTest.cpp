/*
 * Exercises CreateExclusiveFile, which creates a new file in a folder from a base name and an
 * extension and returns its path and open descriptor. When the plain name is taken it adds a
 * suffix, as in rec-2 and rec-3. Each test gets a fresh folder of its own from SetUp, and TearDown
 * removes it with everything in it. The cases check that taken names are skipped and their files
 * left untouched, that threads racing for one name each get a different file, and that a missing
 * folder raises an AppError naming the path and the system's reason.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "core/AppError.h"
#include "platform/capture/ExclusiveFile.h"

namespace tarnwick {
namespace {

class ExclusiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the writable string itself and creates a folder with that
        // unique name.
        std::string pattern = (std::filesystem::temp_directory_path() / "exclusive-XXXXXX");
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ExclusiveFileTest, TakesTheNextFreeSuffixAndKeepsTheOtherFile) {
    std::ofstream(dir_ / "rec.avi") << "kept";
    std::ofstream(dir_ / "rec-2.avi") << "kept";
    CreatedFile file = CreateExclusiveFile(dir_.string(), "rec", ".avi");
    // rec.avi and rec-2.avi are taken, so the first free name is rec-3.avi; both older files still
    // holding their four bytes shows neither was opened for writing.
    EXPECT_EQ(file.path, (dir_ / "rec-3.avi").string());
    ASSERT_GE(file.fd, 0);
    ::close(file.fd);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "rec.avi"), 4u);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "rec-2.avi"), 4u);
}

TEST_F(ExclusiveFileTest, WritersRacingForOneNameEachGetAFile) {
    constexpr int kWriters = 12;
    std::vector<CreatedFile> files(kWriters);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back(
            [&, i] { files[i] = CreateExclusiveFile(dir_.string(), "same", ".avi"); });
    }
    for (std::thread& t : threads) t.join();
    std::set<std::string> paths;
    for (const CreatedFile& f : files) {
        paths.insert(f.path);
        ::close(f.fd);
    }
    // Twelve different paths and exactly twelve entries in the folder mean no two writers ended up
    // sharing one file.
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(kWriters));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), kWriters);
}

TEST_F(ExclusiveFileTest, AFolderThatCannotTakeFilesIsAnErrorNamingThePath) {
    try {
        CreateExclusiveFile((dir_ / "missing").string(), "rec", ".avi");
        FAIL() << "created";
    } catch (const AppError& e) {
        // The message names the full path it tried, folder, base name and extension together, and
        // carries the system's own reason.
        EXPECT_NE(e.description().find((dir_ / "missing" / "rec.avi").string()), std::string::npos)
            << e.description();
        EXPECT_NE(e.description().find("No such file"), std::string::npos) << e.description();
    }
}

}  // namespace
}  // namespace tarnwick
