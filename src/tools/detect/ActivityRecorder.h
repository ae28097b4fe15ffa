// Records each activity into its own AVI file named by its start time.
#pragma once

#include <ctime>
#include <string>

#include "platform/capture/AviWriter.h"
#include "platform/capture/DibFormat.h"
#include "platform/capture/FrameRate.h"
#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {

// "tarnwick-YYYYmmdd-HHMMSS.avi" in `dir` for the local time `start`; when that name is
// taken, "tarnwick-YYYYmmdd-HHMMSS-2.avi", "-3", ...
std::string RecordingPath(const std::string& dir, std::time_t start);

// Checks that `dir` is a folder this process can write into; throws AppError naming it.
void CheckRecordingFolder(const std::string& dir);

class ActivityRecorder {
public:
    ActivityRecorder(std::string dir, RecordCodec codec, DibFormat format, double fps);

    // Starts a new file for an activity that began at `start`. Throws AppError naming the file.
    void Begin(std::time_t start);
    // Throws AppError naming the file.
    void Write(const std::uint8_t* dib);
    // Finishes the file and returns its path. Throws AppError naming the file when finishing
    // failed.
    std::string End();
    bool Recording() const { return writer_.isOpen(); }
    const std::string& Path() const { return path_; }

private:
    std::string dir_;
    AviCompression compression_;
    DibFormat format_;
    int fpsNum_ = 25;
    int fpsDen_ = 1;
    std::string path_;
    AviWriter writer_;
};

}  // namespace tarnwick::detect
