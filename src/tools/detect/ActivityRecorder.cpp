#include "tools/detect/ActivityRecorder.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/AppError.h"

namespace tarnwick::detect {

namespace {
constexpr std::int32_t kErrRecording = 1;
}

std::string RecordingPath(const std::string& dir, std::time_t start) {
    std::tm local{};
    localtime_r(&start, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::filesystem::path folder(dir);
    std::string base = std::string("tarnwick-") + stamp;
    std::filesystem::path path = folder / (base + ".avi");
    for (int n = 2; std::filesystem::exists(path); ++n) {
        path = folder / (base + "-" + std::to_string(n) + ".avi");
    }
    return path.string();
}

void CheckRecordingFolder(const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        throw AppError(kErrRecording, "tarnwick-detect",
                       "recording folder " + dir + " does not exist or is not a folder");
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        int error = errno;
        throw AppError(kErrRecording, "tarnwick-detect",
                       "recording folder " + dir + " cannot be written: " + std::strerror(error));
    }
}

ActivityRecorder::ActivityRecorder(std::string dir, RecordCodec codec, DibFormat format, double fps)
    : dir_(std::move(dir)), format_(format) {
    if (codec == RecordCodec::Mjpeg) compression_.encoder = "mjpeg";
    FrameRateFraction(fps, fpsNum_, fpsDen_);
}

void ActivityRecorder::Begin(std::time_t start) {
    path_ = RecordingPath(dir_, start);
    writer_.open(path_, format_, fpsNum_, fpsDen_, compression_);
}

void ActivityRecorder::Write(const std::uint8_t* dib) {
    writer_.write(dib);
}

std::string ActivityRecorder::End() {
    std::string reason = writer_.close();
    if (!reason.empty()) {
        throw AppError(kErrRecording, "tarnwick-detect",
                       "recording " + path_ + " could not be finished: " + reason);
    }
    return path_;
}

}  // namespace tarnwick::detect
