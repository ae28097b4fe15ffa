// Helpers of the tarnwick-detect tests: a temporary folder, small clips made with the ffmpeg
// command, and running the program with its output captured.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::detect::testing {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string JoinArgs(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text.empty() ? "(none)" : text;
}

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs a shell command; returns its exit status (-1 when it did not exit normally).
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveFfmpeg() {
    return Shell("ffmpeg -version >/dev/null 2>&1") == 0;
}

// build/bin/tarnwick-detect: from TARNWICK_BIN_DIR, else beside this test's build/tests folder.
inline std::string DetectProgramPath() {
    if (const char* bin = std::getenv("TARNWICK_BIN_DIR"); bin != nullptr && *bin != '\0')
        return std::string(bin) + "/tarnwick-detect";
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "bin" / "tarnwick-detect").string();
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwick-detect-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = ::mkdtemp(name.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs tarnwick-detect with `args`; standard output and error are kept. `environment`: NAME=VALUE
// pairs set for the program, and NAME alone for one taken out of its environment.
inline RunResult RunDetectProgram(const TempDir& dir, const std::vector<std::string>& args,
                                  const std::vector<std::string>& environment = {}) {
    std::string command;
    if (!environment.empty()) {
        command = "env";
        for (const std::string& entry : environment)
            command += (entry.find('=') == std::string::npos ? " -u " : " ") + Quote(entry);
        command += ' ';
    }
    command += Quote(DetectProgramPath());
    for (const std::string& arg : args) {
        command += ' ';
        command += Quote(arg);
    }
    std::string out = dir / "run.out";
    std::string err = dir / "run.err";
    command += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    RunResult result;
    result.status = Shell(command);
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

// Clips of 160x120 pixels at 10 frames per second, MPEG-4 in AVI.
inline constexpr int kClipWidth = 160;
inline constexpr int kClipHeight = 120;
inline constexpr int kClipRate = 10;

// Colour bars that never change, 4 seconds.
inline std::string MakeStillClip(const TempDir& dir) {
    std::string path = dir / "still.avi";
    Shell("ffmpeg -v error -y -f lavfi -i smptebars=s=160x120:r=10 -t 4 -c:v mpeg4 -q:v 2 " +
          Quote(path));
    return path;
}

// Colour bars, and a dark 20x20 square that crosses from left to right between 2 s and 4 s
// (visible in frames 21 to 39), 9 seconds in all.
inline constexpr int kCrossingFirstFrame = 21;
inline constexpr int kCrossingLastFrame = 40;  // the frame where it has just left
inline std::string MakeCrossingClip(const TempDir& dir) {
    std::string path = dir / "crossing.avi";
    Shell(
        "ffmpeg -v error -y -f lavfi -i smptebars=s=160x120:r=10:d=9 -f lavfi "
        "-i color=c=0x202020:s=20x20:r=10:d=9 -filter_complex "
        "\"[0][1]overlay=x='if(between(t,2,4),(t-2)*90-20,-100)':y=50\" "
        "-c:v mpeg4 -q:v 2 " +
        Quote(path));
    return path;
}

// The crossing clip and a settings file that keeps an activity for one second after the last
// change, in a folder of their own.
class CrossingClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
        settings_ = dir_ / "settings.ini";
        std::ofstream(settings_) << "[Motion%20Monitor]\nSeconds_KeepAttention=1\n";
        clip_ = MakeCrossingClip(dir_);
    }
    TempDir dir_;
    std::string settings_, clip_;
};

// The activity lines of a run: pairs of (first frame, last frame, recording path).
struct ActivityLine {
    long long first = -1;
    long long last = -1;
    std::string path;
};

inline std::vector<ActivityLine> ParseActivities(const std::string& text) {
    std::vector<ActivityLine> activities;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string date, time, activity, what, frameWord;
        long long frame = -1;
        words >> date >> time >> activity >> what >> frameWord >> frame;
        if (activity != "activity" || frameWord != "frame") continue;
        if (what == "start") {
            activities.push_back({frame, -1, ""});
        } else if (what == "end" && !activities.empty()) {
            activities.back().last = frame;
            words >> std::ws;
            std::getline(words, activities.back().path);
        }
    }
    return activities;
}

}  // namespace tarnwick::detect::testing
