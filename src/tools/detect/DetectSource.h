// Opens the source named on the command line through the capture layer's drivers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/capture/CaptureDriver.h"
#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {

enum class SourceKind { File, StandardInput, Stream, TestCamera, Camera };

// The largest picture side the detector takes.
inline constexpr int kMostPictureSide = 8192;
// Memory a run takes for a picture: decoder, frame buffers, detector planes (measured with
// 24-bit frames; see the README).
inline constexpr double kBaseBytes = 48.0 * 1024 * 1024;
inline constexpr double kBytesPerMegapixel = 28.0 * 1024 * 1024;

struct OpenedSource {
    std::unique_ptr<CaptureDriver> driver;  // open, in the chosen format, started
    SourceKind kind = SourceKind::File;
    std::string name;  // as the messages name it
    // Files are scanned as fast as they decode, on the clock of their time stamps; cameras
    // and streams run at their own rate on the wall clock.
    bool live = false;
};

// "test", "-" (standard input), /dev/video*, a URL ("scheme://..."), else a file.
SourceKind ClassifySource(const std::string& source);
bool LooksLikeUrl(const std::string& source);
// The name FFmpeg opens as that file, never as a protocol ("cam:1.avi" -> "./cam:1.avi").
std::string FileSourceForFfmpeg(const std::string& path);

// The memory a run is expected to take for pictures of this size, in bytes.
std::int64_t BytesForPicture(int width, int height);
// The source's pictures must be 1 to kMostPictureSide pixels a side and fit in the memory
// available; throws AppError (exit 1) naming the source, the size and the limit.
void CheckPictureSize(const std::string& name, int width, int height);

// Opens, sets the format (--bits, --size) and starts the source. Throws AppError (the source
// cannot be opened or its pictures cannot be taken: exit 1) or UsageError (a --size or --bits
// the source does not offer: exit 2).
// `settings` gives the test camera's scene; it is only read.
OpenedSource OpenDetectSource(const DetectOptions& options, const SettingsStore& settings);

}  // namespace tarnwick::detect
