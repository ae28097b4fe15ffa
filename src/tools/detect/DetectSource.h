// Opens the source named on the command line through the capture layer's drivers.
#pragma once

#include <memory>
#include <string>

#include "platform/capture/CaptureDriver.h"
#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {

enum class SourceKind { File, Stream, TestCamera, Camera };

struct OpenedSource {
    std::unique_ptr<CaptureDriver> driver;  // open, in the chosen format, started
    SourceKind kind = SourceKind::File;
    std::string name;  // as the messages name it
    // Files are scanned as fast as they decode, on the clock of their time stamps; cameras
    // and streams run at their own rate on the wall clock.
    bool live = false;
};

SourceKind ClassifySource(const std::string& source);

// Opens, sets the format (--bits, --size) and starts the source. Throws AppError (the source
// cannot be opened: exit 1) or UsageError (a size or depth the source does not offer: exit 2).
// `settings` gives the test camera's scene; it is only read.
OpenedSource OpenDetectSource(const DetectOptions& options, const SettingsStore& settings);

}  // namespace tarnwick::detect
