// Records each activity into its own AVI file named by its start time.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/capture/AviWriter.h"
#include "platform/capture/DibFormat.h"
#include "platform/capture/FrameRate.h"
#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {

// "tarnwick-YYYYmmdd-HHMMSS" for the local time `start`: the name of a recording without its
// ".avi" (and without the "-2", "-3", ... that a taken name gets).
std::string RecordingStem(std::time_t start);

// Checks that `dir` is a folder this process can write into; throws AppError naming it.
void CheckRecordingFolder(const std::string& dir);

class ActivityRecorder {
public:
    ActivityRecorder(std::string dir, RecordCodec codec, DibFormat format, double fps);

    // Creates the file for an activity that began at `start`: "<stem>.avi" in the folder,
    // exclusively, so that it never replaces another recording (also one that another
    // process is making); a taken name gets the next free suffix. Throws AppError naming the
    // file and the reason; no file is then left behind.
    void Begin(std::time_t start);
    // Appends a frame: a DIB of the format, or with `topDownStride` above 0 rows top-down that
    // many bytes apart. Throws AppError naming the file and the reason (a full disk); the
    // recording must then be ended, which closes it at its last complete frame.
    void Write(const std::uint8_t* frame, std::ptrdiff_t topDownStride = 0);

    struct Finished {
        std::string path;   // empty when no file is left: it never held a frame
        std::string error;  // why the file could not be finished as it should
        std::int64_t frames = 0;
    };
    // Finishes the file (its index written, or cut back to its last complete frame).
    Finished End();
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
    std::vector<std::uint8_t> dib_;  // a frame of decoded rows, laid out as a DIB
};

}  // namespace tarnwick::detect
