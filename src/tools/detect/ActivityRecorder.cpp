/*
 * Names, checks and writes the AVI recordings of activities. Begin creates the file exclusively
 * under the start-time stem and opens writer_ on its descriptor, Write appends frames, copying
 * top-down rows into the DIB layout through a reused buffer, and End closes the writer and hands
 * back the path only when frames were written.
 */
#include "tools/detect/ActivityRecorder.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/AppError.h"
#include "core/LocalTime.h"
#include "platform/capture/ExclusiveFile.h"

namespace tarnwick::detect {

namespace {
// The error code carried by the folder check's AppErrors.
constexpr std::int32_t kErrRecording = 1;
}

std::string RecordingStem(std::time_t start) {
    return "tarnwick-" + LocalTimeText(start, kFileNameStamp);
}

void CheckRecordingFolder(const std::string& dir) {
    std::error_code ec;
    // The error_code form makes a failed status query count as "not a folder" instead of throwing
    // filesystem_error.
    if (!std::filesystem::is_directory(dir, ec)) {
        throw AppError(kErrRecording, "tarnwick-detect",
                       "recording folder " + dir + " does not exist or is not a folder");
    }
    // Creating a file inside a folder needs both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        // errno is saved before the message is built, since building it may change errno.
        int error = errno;
        throw AppError(kErrRecording, "tarnwick-detect",
                       "recording folder " + dir + " cannot be written: " + std::strerror(error));
    }
}

ActivityRecorder::ActivityRecorder(std::string dir, RecordCodec codec, DibFormat format, double fps)
    : dir_(std::move(dir)), format_(format) {
    // Any other codec leaves compression_ at its default.
    if (codec == RecordCodec::Mjpeg) compression_.encoder = "mjpeg";
    // The rate is kept as the fraction fpsNum_/fpsDen_ that Begin gives the writer.
    FrameRateFraction(fps, fpsNum_, fpsDen_);
}

void ActivityRecorder::Begin(std::time_t start) {
    CreatedFile file = CreateExclusiveFile(dir_, RecordingStem(start), ".avi");
    path_ = file.path;
    writer_.open(file.fd, file.path, format_, fpsNum_, fpsDen_, compression_);
}

void ActivityRecorder::Write(const std::uint8_t* frame, std::ptrdiff_t topDownStride) {
    // A stride of 0 or less means the frame is already a DIB of the format and goes out as it is.
    if (topDownStride <= 0) {
        writer_.write(frame);
        return;
    }
    // Rows as the decoder left them: laid out as the DIB the file holds, in a buffer kept for
    // the next frames.
    if (dib_.size() != format_.imageBytes()) dib_.assign(format_.imageBytes(), 0);
    format_.copyTopDownRows(frame, topDownStride, dib_.data());
    writer_.write(dib_.data());
}

ActivityRecorder::Finished ActivityRecorder::End() {
    Finished finished;
    finished.error = writer_.close();
    finished.frames = writer_.framesWritten();
    // A file with no frames leaves path empty.
    if (finished.frames > 0) finished.path = path_;
    return finished;
}

}  // namespace tarnwick::detect
