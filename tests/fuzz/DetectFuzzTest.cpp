// tarnwick-detect on damaged video files: byte flips and truncations of small clips of every
// kind it meets (MPEG-4, Motion JPEG and raw BGR in AVI, H.264 in MP4 and Matroska), each run
// with a time limit. No run may crash, hang, draw a sanitizer report or end with a status
// other than 0 or 1, and every recording it leaves must play to its last frame.
//
// The sanitizer build runs a fixed set of mutants; TARNWICK_FUZZ_MUTANTS=N runs N in any
// build (scripts/fuzz N), TARNWICK_FUZZ_FIRST the number of the first, TARNWICK_FUZZ_JOBS
// runs at once, TARNWICK_FUZZ_KEEP a folder that keeps every mutant that failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "fuzz/Mutator.h"
#include "tools/DetectTestSupport.h"

// The process environment, which RunLimited copies and edits before each spawn.
extern char** environ;

namespace tarnwick::fuzz {
namespace {

using detect::testing::Quote;
using detect::testing::ReadText;
using detect::testing::Shell;
using detect::testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
// GCC marks an AddressSanitizer build with __SANITIZE_ADDRESS__ and Clang through __has_feature;
// any other compiler counts as a plain build.
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

// The number of mutants run by default in the sanitizer build. Other builds run none unless
// TARNWICK_FUZZ_MUTANTS is set.
constexpr int kFixedMutants = 100;
// Far above what a run of these small clips takes, even under the sanitizers.
constexpr auto kRunLimit = std::chrono::seconds(60);
// Exit statuses the sanitizers are told to use, apart from the program's own.
constexpr int kAsanStatus = 86;
constexpr int kUbsanStatus = 87;

// One seed clip: its name in tables and messages, its file name in the test folder, and the ffmpeg
// options that encode it.
struct SeedClip {
    const char* name;
    const char* file;
    const char* codec;  // ffmpeg output options
};

// Mutant k uses seed k % 5 and attack (k / 5) % kAttackKinds, so five consecutive numbers apply
// one attack to every clip in turn.
constexpr std::array<SeedClip, 5> kSeeds = {{
    {"MPEG-4 AVI", "seed-mpeg4.avi", "-c:v mpeg4 -q:v 4"},
    {"MJPEG AVI", "seed-mjpeg.avi", "-c:v mjpeg -q:v 4"},
    {"raw BGR AVI", "seed-raw.avi", "-c:v rawvideo -pix_fmt bgr24"},
    {"H.264 MP4", "seed-h264.mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    {"H.264 MKV", "seed-h264.mkv", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
}};

// What happened to one or more mutants. faults() sums the kinds that fail the test; exit0, exit1
// and recordings are only reported.
struct Counts {
    int mutants = 0;
    int crashes = 0;
    int hangs = 0;
    int sanitizer = 0;
    int wrongExit = 0;
    int unreadable = 0;
    int exit0 = 0;
    int exit1 = 0;
    int recordings = 0;

    int faults() const { return crashes + hangs + sanitizer + wrongExit + unreadable; }
    void add(const Counts& c) {
        mutants += c.mutants;
        crashes += c.crashes;
        hangs += c.hangs;
        sanitizer += c.sanitizer;
        wrongExit += c.wrongExit;
        unreadable += c.unreadable;
        exit0 += c.exit0;
        exit1 += c.exit1;
        recordings += c.recordings;
    }
};

// An unset or empty variable gives the fallback. Text that atoll cannot read gives 0, which for
// TARNWICK_FUZZ_MUTANTS skips the test.
long long EnvNumber(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoll(text) : fallback;
}

// Runs the program with the sanitizers' own exit statuses; the wait status, or nothing when
// it had to be killed at the time limit.
std::optional<int> RunLimited(const std::vector<std::string>& args, const std::string& out,
                              const std::string& err) {
    // Inherited sanitizer options are dropped and replaced, so the two distinct exit statuses
    // identify a report even when stderr does not.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("UBSAN_OPTIONS=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("ASAN_OPTIONS=exitcode=" + std::to_string(kAsanStatus) +
                  ":detect_leaks=1:abort_on_error=0");
    env.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=" +
                  std::to_string(kUbsanStatus));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn takes non-const char pointers, so arguments and environment are held in strings
    // that live until the call returns.
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child gets no input, and its output and errors go to files that RunMutant reads
    // afterwards.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // argv[0] is used as the program path directly, with no PATH search.
    int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    // A failed spawn comes back as exit status 127, which RunMutant counts as a wrong exit.
    if (spawned != 0) return W_EXITCODE(127, 0);
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    // Polls every 10 ms. Past the deadline the child is killed and then waited for, so no unreaped
    // process is left behind.
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Whether ffprobe plays the recording to its last frame, as many frames as its index says.
bool Playable(const std::string& path, const std::string& work) {
    // Both probes write to the same two files in the work folder, so each worker thread needs its
    // own folder. The recording passes only when ffprobe exits 0 and writes no errors, and
    // nb_read_frames is positive and equal to nb_frames.
    std::string out = work + "/probe.out";
    std::string err = work + "/probe.err";
    if (Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
              "stream=nb_frames,nb_read_frames -of csv=p=0 " +
              Quote(path) + " >" + Quote(out) + " 2>" + Quote(err)) != 0)
        return false;
    long long header = -1, read = -1;
    if (std::sscanf(ReadText(out).c_str(), "%lld,%lld", &header, &read) != 2) return false;
    return ReadText(err).empty() && read > 0 && header == read;
}

// Whether ffprobe reads the snapshot as one picture with a size.
bool Picture(const std::string& path, const std::string& work) {
    std::string out = work + "/probe.out";
    std::string err = work + "/probe.err";
    if (Shell(
            "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " +
            Quote(path) + " >" + Quote(out) + " 2>" + Quote(err)) != 0)
        return false;
    int width = 0, height = 0;
    return std::sscanf(ReadText(out).c_str(), "%d,%d", &width, &height) == 2 && width > 0 &&
           height > 0 && ReadText(err).empty();
}

class DetectFuzz : public ::testing::Test {
protected:
    // Runs before the test. It skips when ffmpeg is missing or no mutants are due. Otherwise it
    // encodes a 3-second 64 x 48 test pattern at 10 frames per second once per seed, keeps each
    // clip's bytes, and writes the empty settings file every run uses.
    void SetUp() override {
        if (!detect::testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
        count_ = EnvNumber("TARNWICK_FUZZ_MUTANTS", kSanitizerBuild ? kFixedMutants : 0);
        if (count_ <= 0) {
            GTEST_SKIP() << "the fixed mutants run in the sanitizer build; "
                            "TARNWICK_FUZZ_MUTANTS=N (scripts/fuzz N) runs them here";
        }
        first_ = EnvNumber("TARNWICK_FUZZ_FIRST", 0);
        for (const SeedClip& seed : kSeeds) {
            std::string path = dir_ / seed.file;
            Shell("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:r=10:d=3 " +
                  std::string(seed.codec) + " " + Quote(path));
            seeds_.push_back(ReadText(path));
            ASSERT_FALSE(seeds_.back().empty()) << "ffmpeg made no " << seed.name;
        }
        std::ofstream(dir_ / "empty.ini").flush();
    }

    // Runs mutant `number`; adds what happened to `counts`; a description when it failed.
    std::string RunMutant(long long number, const std::string& work, Counts& counts) {
        // The mutant number alone picks the seed, the attack and, by parity, the output codec, and
        // it is passed on to Mutate.
        const SeedClip& seed = kSeeds[number % kSeeds.size()];
        const Attack attack = static_cast<Attack>((number / kSeeds.size()) % kAttackKinds);
        std::string clip = work + "/" + std::to_string(number) + "-" + seed.file;
        std::ofstream(clip, std::ios::binary)
            << Mutate(seeds_[number % kSeeds.size()], attack, static_cast<std::uint64_t>(number));
        std::string rec = work + "/rec";
        // The recording folder is emptied before each run so that only this run's files are
        // checked.
        std::filesystem::remove_all(rec);
        std::filesystem::create_directory(rec);
        std::vector<std::string> args = {detect::testing::DetectProgramPath(),
                                         "--settings",
                                         dir_ / "empty.ini",
                                         "--set",
                                         "Seconds_KeepAttention=1",
                                         "--timeout",
                                         "5",
                                         "--codec",
                                         number % 2 == 0 ? "mjpeg" : "raw",
                                         "--record",
                                         rec,
                                         "--csv",
                                         work + "/rows.csv",
                                         clip};
        std::optional<int> status = RunLimited(args, work + "/run.out", work + "/run.err");
        std::string err = ReadText(work + "/run.err");
        ++counts.mutants;
        std::string fault;
        // The checks go in order: a hang first, then a sanitizer report, known by its text in
        // stderr or by one of the two statuses. A signal comes next, and the exit status last.
        // WEXITSTATUS is read only once WIFEXITED holds or WIFSIGNALED has been ruled out.
        if (!status) {
            ++counts.hangs;
            fault = "hang";
        } else if (err.find("Sanitizer") != std::string::npos ||
                   err.find("runtime error:") != std::string::npos ||
                   (WIFEXITED(*status) && (WEXITSTATUS(*status) == kAsanStatus ||
                                           WEXITSTATUS(*status) == kUbsanStatus))) {
            ++counts.sanitizer;
            fault = "sanitizer report";
        } else if (WIFSIGNALED(*status)) {
            ++counts.crashes;
            fault = "crash (signal " + std::to_string(WTERMSIG(*status)) + ")";
        } else if (WEXITSTATUS(*status) == 0) {
            ++counts.exit0;
        } else if (WEXITSTATUS(*status) == 1) {
            ++counts.exit1;
        } else {
            ++counts.wrongExit;
            fault = "exit status " + std::to_string(WEXITSTATUS(*status));
        }
        // The folder holds recordings and the snapshot taken for each of them.
        for (const auto& entry : std::filesystem::directory_iterator(rec)) {
            const std::string path = entry.path().string();
            const bool snapshot = entry.path().extension() == ".jpg";
            if (!snapshot) ++counts.recordings;
            if (snapshot ? !Picture(path, work) : !Playable(path, work)) {
                ++counts.unreadable;
                if (fault.empty()) {
                    fault =
                        std::string(snapshot ? "unreadable snapshot " : "unreadable recording ") +
                        entry.path().filename().string() + ": " + ReadText(work + "/probe.err");
                }
                break;
            }
        }
        if (fault.empty()) return {};
        // With TARNWICK_FUZZ_KEEP set, the failing clip is copied there under its own name,
        // replacing any earlier copy.
        if (const char* keep = std::getenv("TARNWICK_FUZZ_KEEP"); keep != nullptr && *keep) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(
                clip, std::filesystem::path(keep) / std::filesystem::path(clip).filename(),
                std::filesystem::copy_options::overwrite_existing);
        }
        // The description carries at most the first 2000 characters of the program's stderr.
        return "mutant " + std::to_string(number) + " (" + seed.name + ", " + AttackName(attack) +
               "): " + fault + "\n" + err.substr(0, 2000);
    }

    TempDir dir_;
    long long count_ = 0;
    long long first_ = 0;
    std::vector<std::string> seeds_;
};

TEST_F(DetectFuzz, DamagedClipsNeitherCrashNorHangNorLoseRecordings) {
    // An unset, empty or non-positive job count gives one worker.
    const int jobs = static_cast<int>(std::max(1LL, EnvNumber("TARNWICK_FUZZ_JOBS", 1)));
    // Workers take mutant numbers from one shared counter, so each number from first_ to first_ +
    // count_ - 1 runs once. Each worker has its own work folder because RunMutant reuses fixed
    // file names there.
    std::atomic<long long> next{first_};
    std::mutex lock;
    std::map<std::string, Counts> byAttack;
    std::map<std::string, Counts> bySeed;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back([&, j] {
            std::string work = dir_ / ("job" + std::to_string(j));
            std::filesystem::create_directory(work);
            for (long long n = next++; n < first_ + count_; n = next++) {
                Counts counts;
                std::string failure = RunMutant(n, work, counts);
                // The lock covers only the shared tallies and the failure list; the runs
                // themselves go on in parallel.
                std::lock_guard<std::mutex> hold(lock);
                byAttack[AttackName(static_cast<Attack>((n / kSeeds.size()) % kAttackKinds))].add(
                    counts);
                bySeed[kSeeds[n % kSeeds.size()].name].add(counts);
                if (!failure.empty()) failures.push_back(failure);
            }
        });
    }
    for (std::thread& t : workers) t.join();

    // Formats one table line, with columns in the order of the header below.
    auto row = [](const std::string& name, const Counts& c) {
        char line[200];
        std::snprintf(line, sizeof line, "%-20s %7d %7d %5d %9d %10d %10d %6d %6d %10d\n",
                      name.c_str(), c.mutants, c.crashes, c.hangs, c.sanitizer, c.wrongExit,
                      c.unreadable, c.exit0, c.exit1, c.recordings);
        return std::string(line);
    };
    std::string table =
        "attack / clip        mutants crashes hangs sanitizer wrong-exit unreadable exit-0 "
        "exit-1 recordings\n";
    // The total sums only the attack rows, because the seed rows cover the same mutants and would
    // count each one twice.
    Counts total;
    for (const auto& [name, c] : byAttack) {
        table += row(name, c);
        total.add(c);
    }
    for (const auto& [name, c] : bySeed) table += row(name, c);
    table += row("all", total);
    std::printf("mutants %lld to %lld%s\n%s", first_, first_ + count_ - 1,
                kSanitizerBuild ? " under AddressSanitizer and UndefinedBehaviorSanitizer" : "",
                table.c_str());
    std::fflush(stdout);
    // The table goes with a non-zero fault count, and each failure is then reported on its own
    // with its stderr.
    EXPECT_EQ(total.faults(), 0) << table;
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace tarnwick::fuzz
