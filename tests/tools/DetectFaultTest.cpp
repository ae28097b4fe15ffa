// tarnwick-detect under hostile conditions: a full disk, a kill in the middle of a recording,
// parallel runs recording into one folder, signals while a read stalls, outputs that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "DetectTestSupport.h"
#include "support/BlockedRead.h"
#include "tools/detect/CsvWriter.h"

extern char** environ;

namespace tarnwick::detect::testing {
namespace {

using namespace std::chrono_literals;
using tarnwick::testing::UnreadBytes;
using tarnwick::testing::WaitsForDataFrom;

// Waits for `done` to hold, looking again every 20 ms, for at most `limit`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A shell command run in the background.
class Background {
public:
    explicit Background(const std::string& command) {
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
    }
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // The raw wait status, or nothing when it has not ended within `limit`.
    std::optional<int> Wait(std::chrono::seconds limit = 60s) {
        int status = 0;
        bool ended = WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!ended) return std::nullopt;
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// What ffprobe finds in a recording: the frame count of its header (its index) and the
// frames it decodes, and whatever it complains about.
struct Probed {
    long long headerFrames = -1;
    long long readFrames = -1;
    std::string complaints;
};

Probed ProbeRecording(const TempDir& dir, const std::string& path) {
    std::string out = dir / "probe.out";
    std::string err = dir / "probe.err";
    Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_frames,nb_read_frames -of default=nw=1 " +
        Quote(path) + " >" + Quote(out) + " 2>" + Quote(err));
    Probed probed;
    std::istringstream lines(ReadText(out));
    std::string line;
    while (std::getline(lines, line)) {
        auto value = [&](const std::string& key) {
            return line.rfind(key, 0) == 0 ? std::atoll(line.c_str() + key.size()) : -1;
        };
        if (long long v = value("nb_frames="); v >= 0) probed.headerFrames = v;
        if (long long v = value("nb_read_frames="); v >= 0) probed.readFrames = v;
    }
    probed.complaints = ReadText(err);
    return probed;
}

// The run's output `out` holds one activity with its end line, and its recording decodes without
// a complaint, every frame of the activity, with its index.
void ExpectOneCompleteRecording(const TempDir& dir, const std::string& out) {
    auto activities = ParseActivities(out);
    ASSERT_EQ(activities.size(), 1u) << out;
    ASSERT_NE(activities[0].last, -1) << "no end line: " << out;
    Probed probed = ProbeRecording(dir, activities[0].path);
    EXPECT_EQ(probed.complaints, "");
    EXPECT_EQ(probed.readFrames, activities[0].last - activities[0].first + 1);
    EXPECT_EQ(probed.headerFrames, probed.readFrames) << "the index is missing";
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension) files.push_back(entry.path().string());
    return files;
}

class DetectFault : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
        settings_ = dir_ / "empty.ini";
        std::ofstream(settings_).flush();
    }
    // Moving test pattern: an activity from frame 2 to the end. 160x120, 10 frames a second.
    std::string MakeBusyClip(const std::string& name, int seconds, const std::string& codec) {
        std::string path = dir_ / name;
        Shell("ffmpeg -v error -y -f lavfi -i testsrc=s=160x120:r=10:d=" + std::to_string(seconds) +
              " -c:v " + codec + " " + Quote(path));
        return path;
    }
    std::string Program() const { return Quote(DetectProgramPath()); }

    TempDir dir_;
    std::string settings_;
};

// Runs `script` as root of a mount namespace of its own, where it may mount a small tmpfs
// on MOUNT. Returns false (with the reason) when this machine does not allow that.
bool CanMountTmpfs(const TempDir& dir, std::string* reason) {
    std::filesystem::create_directory(dir / "probe-mount");
    std::string err = dir / "unshare.err";
    if (Shell("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs " + Quote(dir / "probe-mount") +
              "' 2>" + Quote(err)) == 0)
        return true;
    *reason = "cannot mount a small tmpfs in a mount namespace (unshare -rm): " + ReadText(err);
    return false;
}

// A full disk in the middle of an activity: the recording ends at its last complete frame
// with its index, the end line names the file and the error, the scan goes on to the end of
// the source (every CSV row), and the run ends with 1.
TEST_F(DetectFault, FullDiskClosesTheRecordingWithItsIndexAndTheScanGoesOn) {
    std::string reason;
    if (!CanMountTmpfs(dir_, &reason)) GTEST_SKIP() << reason;
    std::string clip = MakeBusyClip("busy.avi", 8, "mpeg4 -q:v 2");
    std::filesystem::create_directory(dir_ / "small");
    std::filesystem::create_directory(dir_ / "kept");
    // 600 KB take about ten raw frames of 57,600 bytes; the CSV goes elsewhere.
    std::string script = "mount -t tmpfs -o size=600k tmpfs " + Quote(dir_ / "small") + " && " +
                         Program() + " --settings " + Quote(settings_) +
                         " --keep-free 0 --codec raw --record " +
                         Quote(dir_ / "small") + " --csv " + Quote(dir_ / "rows.csv") + " " +
                         Quote(clip) + " >" + Quote(dir_ / "run.out") + " 2>" +
                         Quote(dir_ / "run.err") + "; echo $? >" + Quote(dir_ / "status") +
                         "; cp " + Quote(dir_ / "small") + "/*.avi " + Quote(dir_ / "kept") + "/";
    Shell("unshare -rm sh -c " + Quote(script));
    std::string out = ReadText(dir_ / "run.out");
    std::string err = ReadText(dir_ / "run.err");
    EXPECT_EQ(ReadText(dir_ / "status"), "1\n") << err;
    auto activities = ParseActivities(out);
    ASSERT_EQ(activities.size(), 1u) << out << err;
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
    std::vector<std::string> kept = FilesIn(dir_ / "kept", ".avi");
    ASSERT_EQ(kept.size(), 1u);
    std::string name = std::filesystem::path(kept[0]).filename().string();
    EXPECT_NE(activities[0].path.find(name), std::string::npos) << out;
    Probed probed = ProbeRecording(dir_, kept[0]);
    EXPECT_EQ(probed.complaints, "");
    EXPECT_GE(probed.readFrames, 3);
    EXPECT_EQ(probed.headerFrames, probed.readFrames) << "the index is missing";
    EXPECT_NE(out.find("cut short after " + std::to_string(probed.readFrames) + " frames"),
              std::string::npos)
        << out;
    // The header and 80 rows: the scan went on to the end.
    std::string csv = ReadText(dir_ / "rows.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 81) << err;
}

// A disk already full when an activity begins: no empty file is left behind, the end line
// says why nothing was recorded.
TEST_F(DetectFault, FullDiskAtTheStartLeavesNoEmptyFile) {
    std::string reason;
    if (!CanMountTmpfs(dir_, &reason)) GTEST_SKIP() << reason;
    std::string clip = MakeBusyClip("busy.avi", 2, "mpeg4 -q:v 2");
    std::filesystem::create_directory(dir_ / "small");
    std::string script = "mount -t tmpfs -o size=64k tmpfs " + Quote(dir_ / "small") +
                         " && (dd if=/dev/zero of=" + Quote(dir_ / "small/filler") +
                         " bs=4k 2>/dev/null; " + Program() + " --settings " + Quote(settings_) +
                         " --keep-free 0 --record " + Quote(dir_ / "small") + " " + Quote(clip) + " >" +
                         Quote(dir_ / "run.out") + " 2>" + Quote(dir_ / "run.err") + "; echo $? >" +
                         Quote(dir_ / "status") + "; ls " + Quote(dir_ / "small") + " >" +
                         Quote(dir_ / "listing") + ")";
    Shell("unshare -rm sh -c " + Quote(script));
    std::string out = ReadText(dir_ / "run.out");
    EXPECT_EQ(ReadText(dir_ / "status"), "1\n") << ReadText(dir_ / "run.err");
    EXPECT_EQ(ReadText(dir_ / "listing"), "filler\n");
    EXPECT_NE(out.find("activity end frame 19 (not recorded: "), std::string::npos) << out;
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
}

// A CSV file whose space runs out in the middle of a row. The kernel takes the part of a row
// that fits and refuses the rest; the file must still end with a whole row.
struct CsvSpaceLimit {
    std::string name;
    // Runs COMMAND (which writes DIR/rows.csv) with about 4 KB for the file; empty when this
    // machine cannot, with the reason in `*skip`.
    std::function<std::string(const TempDir&, const std::string& command, std::string* skip)> wrap;
    std::string error;  // what the message says of the failure
    friend void PrintTo(const CsvSpaceLimit& limit, std::ostream* os) { *os << limit.name; }
};

class CsvOutOfSpace : public DetectFault, public ::testing::WithParamInterface<CsvSpaceLimit> {};

TEST_P(CsvOutOfSpace, KeepsWholeRowsAndFails) {
    std::string skip;
    const std::string csv = dir_ / "limited/rows.csv";
    std::filesystem::create_directory(dir_ / "limited");
    std::string command = GetParam().wrap(
        dir_,
        Program() + " --settings " + Quote(settings_) + " --csv " + Quote(csv) + " " +
            Quote(MakeBusyClip("busy.avi", 8, "mpeg4 -q:v 2")) + " >" + Quote(dir_ / "run.out") +
            " 2>" + Quote(dir_ / "run.err") + "; echo $? >" + Quote(dir_ / "status") + "; cp " +
            Quote(csv) + " " + Quote(dir_ / "rows.csv"),
        &skip);
    if (command.empty()) GTEST_SKIP() << skip;
    Shell(command);
    const std::string err = ReadText(dir_ / "run.err");
    EXPECT_EQ(ReadText(dir_ / "status"), "1\n") << err;
    EXPECT_NE(err.find("CSV file " + csv + ": cannot write: " + GetParam().error),
              std::string::npos)
        << err;
    const std::string rows = ReadText(dir_ / "rows.csv");
    // 80 rows of about 60 bytes do not fit: the limit was reached.
    ASSERT_GT(rows.size(), 2000u);
    ASSERT_LE(rows.size(), 4096u);
    EXPECT_EQ(rows.back(), '\n') << "a row cut in the middle: ..." << rows.substr(rows.size() - 40);
    std::istringstream lines(rows);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, kCsvHeader);
    long long expected = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 20) << line;
        EXPECT_EQ(line.substr(0, line.find(',')), std::to_string(expected++)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CsvOutOfSpace,
    ::testing::Values(
        // A disk of one 4 KB page.
        CsvSpaceLimit{"FullDisk",
                      [](const TempDir& dir, const std::string& command, std::string* skip) {
                          if (!CanMountTmpfs(dir, skip)) return std::string();
                          return "unshare -rm sh -c " +
                                 Quote("mount -t tmpfs -o size=4k tmpfs " + Quote(dir / "limited") +
                                       " && (" + command + ")");
                      },
                      "No space left on device"},
        // A file size limit (ulimit -f), which needs no privileges. The kernel sends SIGXFSZ
        // for a write past it, which would end the program with the row cut; the program
        // takes the write's EFBIG instead.
        CsvSpaceLimit{"FileSizeLimit",
                      [](const TempDir&, const std::string& command, std::string* skip) {
                          if (Shell("prlimit --version >/dev/null 2>&1") != 0) {
                              *skip = "the prlimit command is not installed";
                              return std::string();
                          }
                          return "sh -c " + Quote("trap - XFSZ; prlimit --fsize=4096 -- sh -c " +
                                                  Quote(command));
                      },
                      "File too large"}),
    [](const auto& info) { return info.param.name; });

// The disk guard on a small disk: below its floor, our oldest recordings go, one at a time and
// never a file of anyone else; when none is left the recording ends cleanly, complete with its
// index, and the run says so.
TEST_F(DetectFault, DiskGuardDeletesOurOldestThenEndsTheRecording) {
    std::string reason;
    if (!CanMountTmpfs(dir_, &reason)) GTEST_SKIP() << reason;
    std::string clip = MakeBusyClip("busy.avi", 8, "mpeg4 -q:v 2");
    const std::string small = dir_ / "small";
    std::filesystem::create_directory(small);
    std::filesystem::create_directory(dir_ / "kept");
    auto fill = [&](const std::string& name, int kbytes) {
        return "head -c " + std::to_string(kbytes * 1024) + " /dev/zero >" + Quote(small + "/" + name) +
               " && ";
    };
    // 3 MB, of which 2.5 are taken: below the floor of 1 MB before the recording begins.
    std::string script =
        "mount -t tmpfs -o size=3m tmpfs " + Quote(small) + " && " +
        fill("tarnwick-20200101-000001.avi", 1024) + fill("tarnwick-20200101-000000.avi", 1024) +
        fill("tarnwick-20200101-000000.jpg", 4) + fill("foreign.avi", 400) +
        fill("tarnwick-notes.avi", 64) + "(" + Program() + " --settings " + Quote(settings_) +
        " --keep-free 1 --pre-seconds 0 --codec raw --record " + Quote(small) + " " + Quote(clip) +
        " >" + Quote(dir_ / "run.out") + " 2>" + Quote(dir_ / "run.err") + "; echo $? >" +
        Quote(dir_ / "status") + "; ls " + Quote(small) + " >" + Quote(dir_ / "listing") + "; cp " +
        Quote(small) + "/tarnwick-2*.avi " + Quote(dir_ / "kept") + "/)";
    Shell("unshare -rm sh -c " + Quote(script));
    std::string out = ReadText(dir_ / "run.out");
    std::string err = ReadText(dir_ / "run.err");
    EXPECT_EQ(ReadText(dir_ / "status"), "1\n") << err;
    // Oldest first, its snapshot with it.
    const std::string first = "deleted " + small + "/tarnwick-20200101-000000.avi";
    const std::string second = "deleted " + small + "/tarnwick-20200101-000001.avi";
    ASSERT_NE(err.find(first), std::string::npos) << err;
    ASSERT_NE(err.find(second), std::string::npos) << err;
    EXPECT_LT(err.find(first), err.find(second));
    auto activities = ParseActivities(out);
    ASSERT_EQ(activities.size(), 1u) << out << err;
    EXPECT_NE(out.find("less than 1 MB free"), std::string::npos) << out;
    std::string listing = ReadText(dir_ / "listing");
    EXPECT_NE(listing.find("foreign.avi\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("tarnwick-notes.avi\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("tarnwick-20200101"), std::string::npos) << listing;
    std::vector<std::string> kept = FilesIn(dir_ / "kept", ".avi");
    ASSERT_EQ(kept.size(), 1u) << listing;
    Probed probed = ProbeRecording(dir_, kept[0]);
    EXPECT_EQ(probed.complaints, "");
    EXPECT_GE(probed.readFrames, 20) << "two files' room was made";
    EXPECT_EQ(probed.headerFrames, probed.readFrames) << "the index is missing";
    EXPECT_NE(out.find("cut short after " + std::to_string(probed.readFrames) + " frames"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("No space left on device"), std::string::npos) << "ended before the disk was full";
}

// Twelve scans of one clip recording into one folder at once: twelve files, twelve paths.
TEST_F(DetectFault, ParallelScansNeverShareARecordingFile) {
    std::string clip = MakeBusyClip("busy.avi", 2, "mpeg4 -q:v 2");
    std::filesystem::create_directory(dir_ / "rec");
    constexpr int kScans = 12;
    std::string script;
    for (int i = 0; i < kScans; ++i) {
        script += Program() + " --settings " + Quote(settings_) + " --pre-seconds 0 --record " +
                  Quote(dir_ / "rec") + " " + Quote(clip) + " >" +
                  Quote(dir_ / ("scan" + std::to_string(i) + ".out")) + " 2>&1 & ";
    }
    Shell(script + "wait");
    std::map<std::string, long long> framesByPath;
    for (int i = 0; i < kScans; ++i) {
        std::string out = ReadText(dir_ / ("scan" + std::to_string(i) + ".out"));
        auto activities = ParseActivities(out);
        ASSERT_EQ(activities.size(), 1u) << out;
        framesByPath[activities[0].path] = activities[0].last - activities[0].first + 1;
    }
    EXPECT_EQ(framesByPath.size(), static_cast<std::size_t>(kScans));
    std::vector<std::string> files = FilesIn(dir_ / "rec", ".avi");
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kScans));
    for (const std::string& file : files) {
        ASSERT_TRUE(framesByPath.count(file)) << file;
        EXPECT_EQ(ProbeRecording(dir_, file).readFrames, framesByPath[file]) << file;
    }
}

// A FIFO whose writer has sent the first part of a clip and then stalls, the program recording
// the activity in it and, having read every byte, blocked waiting for more.
class StalledFifo : public DetectFault {
protected:
    void StartStalledScan() {
        std::string clip = MakeBusyClip("busy.mkv", 20, "mpeg4 -q:v 2");
        fifo_ = dir_ / "feed";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        std::filesystem::create_directory(dir_ / "rec");
        out_ = dir_ / "run.out";
        err_ = dir_ / "run.err";
        program_ = std::make_unique<Background>(
            "exec " + Program() + " --settings " + Quote(settings_) +
            " --timeout 600 --pre-seconds 0 --record " +
            Quote(dir_ / "rec") + " --csv " + Quote(dir_ / "rows.csv") + " " + Quote(fifo_) + " >" +
            Quote(out_) + " 2>" + Quote(err_));
        // Read and write ends: the open does not wait, and the writer never closes.
        writer_ = ::open(fifo_.c_str(), O_RDWR);
        ASSERT_GE(writer_, 0);
        std::string bytes = ReadText(clip);
        std::string half = bytes.substr(0, bytes.size() / 2);
        for (std::size_t done = 0; done < half.size();) {
            ssize_t w = ::write(writer_, half.data() + done, half.size() - done);
            ASSERT_GT(w, 0);
            done += static_cast<std::size_t>(w);
        }
        ASSERT_TRUE(WaitUntil([&] {
            return ReadText(out_).find("activity start") != std::string::npos &&
                   !FilesIn(dir_ / "rec", ".avi").empty();
        })) << ReadText(err_);
        if (!WaitsForDataFrom(program_->pid(), writer_).has_value()) {
            GTEST_SKIP() << "cannot see the system calls of another process in /proc/PID/syscall";
        }
        ASSERT_TRUE(WaitUntil([&] {
            return UnreadBytes(writer_) == 0 &&
                   WaitsForDataFrom(program_->pid(), writer_).value_or(false);
        })) << "not blocked reading the FIFO; unread bytes "
            << UnreadBytes(writer_) << ": " << ReadText(err_);
    }
    void TearDown() override {
        program_.reset();
        if (writer_ >= 0) ::close(writer_);
    }

    std::string fifo_, out_, err_;
    int writer_ = -1;
    std::unique_ptr<Background> program_;
};

class StopDuringStalledRead : public StalledFifo, public ::testing::WithParamInterface<int> {};

// The first signal ends the run while it waits for the stalled writer: the recording is
// closed with its index and the end line printed; the cut-short file scan exits 128 + signal.
TEST_P(StopDuringStalledRead, EndsTheRunWithTheRecordingClosed) {
    ASSERT_NO_FATAL_FAILURE(StartStalledScan());
    if (IsSkipped()) return;
    program_->Signal(GetParam());
    std::optional<int> status = program_->Wait(30s);
    ASSERT_TRUE(status) << "still running 30 s after the signal: " << ReadText(err_);
    ASSERT_TRUE(WIFEXITED(*status)) << ReadText(err_);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + GetParam()) << ReadText(err_);
    EXPECT_NE(ReadText(err_).find("stopped by signal " + std::to_string(GetParam())),
              std::string::npos)
        << ReadText(err_);
    ExpectOneCompleteRecording(dir_, ReadText(out_));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringStalledRead, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A pipe that stays silent, read as a FIFO by its path or as standard input.
struct SilentPipe {
    std::string name;
    bool standardInput;   // "-" with the FIFO as standard input, else the FIFO's path
    bool writer;          // a writer has the FIFO open (it never closes it)
    bool someFrames;      // the writer has sent the first part of a clip before it stalls
    std::string message;  // after "tarnwick-detect: "; SOURCE stands for the source's name
};

class SilentPipeRun : public DetectFault, public ::testing::WithParamInterface<SilentPipe> {};

// No open and no read of a pipe outlasts --timeout, whether no writer ever comes, a writer
// sends nothing, or it stalls after some frames: the run ends with 1 and a message naming the
// source; an activity in progress ends with its line and a recording closed with its index.
TEST_P(SilentPipeRun, EndsAtTheTimeoutNamingTheSource) {
    const SilentPipe& c = GetParam();
    // The first part of a clip, made before the program starts waiting.
    std::string half;
    if (c.someFrames) {
        const std::string bytes = ReadText(MakeBusyClip("busy.mkv", 20, "mpeg4 -q:v 2"));
        half = bytes.substr(0, bytes.size() / 2);
    }
    const std::string fifo = dir_ / "feed";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "rec");
    const std::string out = dir_ / "run.out", err = dir_ / "run.err";
    Background program("exec " + Program() + " --settings " + Quote(settings_) +
                       " --timeout 2 --pre-seconds 0 --record " + Quote(dir_ / "rec") + " " +
                       (c.standardInput ? "- <" + Quote(fifo) : Quote(fifo)) + " >" + Quote(out) +
                       " 2>" + Quote(err));
    int writer = -1;
    if (c.writer) {
        // Read and write ends: the open does not wait, and the FIFO never sees its writer go.
        writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
    }
    if (c.someFrames) {
        std::size_t done = 0;
        ASSERT_TRUE(WaitUntil([&] {
            const ssize_t w = ::write(writer, half.data() + done, half.size() - done);
            if (w > 0) done += static_cast<std::size_t>(w);
            return done == half.size();
        })) << "the program took "
            << done << " bytes: " << ReadText(err);
    }
    std::optional<int> status = program.Wait();
    if (writer >= 0) ::close(writer);
    ASSERT_TRUE(status) << "still running: " << ReadText(err);
    ASSERT_TRUE(WIFEXITED(*status)) << ReadText(err);
    EXPECT_EQ(WEXITSTATUS(*status), 1) << ReadText(err);
    std::string message = c.message;
    message.replace(message.find("SOURCE"), 6, c.standardInput ? "standard input" : fifo);
    EXPECT_EQ(ReadText(err), "tarnwick-detect: " + message + "\n");
    if (!c.someFrames) {
        EXPECT_TRUE(ParseActivities(ReadText(out)).empty()) << ReadText(out);
        return;
    }
    ExpectOneCompleteRecording(dir_, ReadText(out));
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, SilentPipeRun,
    ::testing::Values(SilentPipe{"FifoWithoutWriter", false, false, false,
                                 "cannot open SOURCE: no answer within 2 seconds"},
                      SilentPipe{"FifoWriterSendsNothing", false, true, false,
                                 "cannot open SOURCE: no answer within 2 seconds"},
                      SilentPipe{"FifoWriterStalls", false, true, true,
                                 "cannot read SOURCE: no data for 2 seconds"},
                      SilentPipe{"StandardInputSendsNothing", true, true, false,
                                 "cannot open SOURCE: no answer within 2 seconds"},
                      SilentPipe{"StandardInputStalls", true, true, true,
                                 "cannot read SOURCE: no data for 2 seconds"}),
    [](const auto& info) { return info.param.name; });

// kill -9 in the middle of a recording: the file plays to its last frame, and the CSV has
// only whole rows.
TEST_F(StalledFifo, KilledRunLeavesAPlayableRecordingAndWholeRows) {
    ASSERT_NO_FATAL_FAILURE(StartStalledScan());
    if (IsSkipped()) return;
    program_->Signal(SIGKILL);
    ASSERT_TRUE(program_->Wait());
    std::vector<std::string> files = FilesIn(dir_ / "rec", ".avi");
    ASSERT_EQ(files.size(), 1u);
    Probed probed = ProbeRecording(dir_, files[0]);
    EXPECT_EQ(probed.complaints, "");
    EXPECT_GE(probed.readFrames, 1);
    std::string csv = ReadText(dir_ / "rows.csv");
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), '\n') << "a row cut in the middle";
}

struct BrokenOutput {
    std::string name;
    std::string redirect;  // of the program's standard output
    std::string mentions;
};

class DetectBrokenOutput : public DetectFault,
                           public ::testing::WithParamInterface<BrokenOutput> {};

// Activity lines or CSV rows that cannot be written fail the run.
TEST_P(DetectBrokenOutput, ExitsWithOne) {
    std::string clip = MakeBusyClip("busy.avi", 2, "mpeg4 -q:v 2");
    for (const char* csv : {"", " --csv -"}) {
        std::string command = "(";
        command.append(Program()).append(" --settings ").append(Quote(settings_)).append(csv);
        command.append(" ").append(Quote(clip)).append(" 2>").append(Quote(dir_ / "run.err"));
        command.append("; echo $? >").append(Quote(dir_ / "status")).append(")");
        command.append(GetParam().redirect);
        Shell(command);
        EXPECT_EQ(ReadText(dir_ / "status"), "1\n") << csv << ReadText(dir_ / "run.err");
        EXPECT_NE(ReadText(dir_ / "run.err").find(GetParam().mentions), std::string::npos)
            << csv << ReadText(dir_ / "run.err");
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, DetectBrokenOutput,
                         ::testing::Values(BrokenOutput{"Full", " >/dev/full",
                                                        "No space left on device"},
                                           BrokenOutput{"ClosedPipe", " | true", "Broken pipe"},
                                           BrokenOutput{"Closed", " >&-", "Bad file descriptor"}),
                         [](const auto& info) { return info.param.name; });

// Plain names are files even with a colon in them; "-" is standard input.
TEST_F(DetectFault, NamesWithAColonAreFilesAndADashIsStandardInput) {
    std::string clip = MakeBusyClip("cam:1.avi", 2, "mpeg4 -q:v 2");
    std::string run = "cd " + Quote(dir_.path().string()) + " && " + Program() + " --settings " +
                      Quote(settings_) + " ";
    EXPECT_EQ(Shell(run + "cam:1.avi >" + Quote(dir_ / "file.out") + " 2>&1"), 0)
        << ReadText(dir_ / "file.out");
    EXPECT_EQ(ParseActivities(ReadText(dir_ / "file.out")).size(), 1u);
    EXPECT_EQ(Shell(run + "- <cam:1.avi >" + Quote(dir_ / "stdin.out") + " 2>&1"), 0)
        << ReadText(dir_ / "stdin.out");
    auto fromFile = ParseActivities(ReadText(dir_ / "file.out"));
    auto fromInput = ParseActivities(ReadText(dir_ / "stdin.out"));
    ASSERT_EQ(fromInput.size(), 1u) << ReadText(dir_ / "stdin.out");
    EXPECT_EQ(fromInput[0].first, fromFile[0].first);
    EXPECT_EQ(fromInput[0].last, fromFile[0].last);
}

}  // namespace
}  // namespace tarnwick::detect::testing
