/*
 * Turns the tool's source argument into an opened, started capture driver. The text is classified
 * as the test camera, standard input, a V4L2 device, a stream URL or a file, and the matching
 * driver is built and opened. The picture format is then set and checked against the side limit
 * and the free memory, pacing is chosen, and the driver is started. Each opening step's error is
 * rewritten so the message names the source. Files, standard input and streams go through the
 * FFmpeg-based file driver, whose opening gives up after --timeout and stops at once on a stop
 * signal.
 */
#include "tools/detect/DetectSource.h"

#include <cctype>
#include <chrono>
#include <fstream>

#include "core/AppError.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "platform/capture/V4l2Driver.h"
#include "tools/detect/StopSignal.h"

namespace tarnwick::detect {

namespace {

// Same value as kExitSourceOrOutput in DetectRun.h.
constexpr int kExitSourceOrOutputError = 1;

// Gives, for example, "640x480, 1280x720"; an empty list gives "none".
std::string SizesText(const std::vector<FrameSize>& sizes) {
    std::string text;
    for (const FrameSize& s : sizes) {
        if (!text.empty()) text += ", ";
        text += std::to_string(s.width) + "x" + std::to_string(s.height);
    }
    return text.empty() ? "none" : text;
}

// The V4L2 driver of a device node, named as the device list names it when it is listed.
std::unique_ptr<CaptureDriver> V4l2Camera(const std::string& device) {
    // A node the list does not show keeps its own path in the info; if several listed entries
    // share the path, the last one wins.
    QString path = QString::fromStdString(device);
    V4l2DeviceInfo info{path, path, QString()};
    for (const V4l2DeviceInfo& listed : listV4l2Devices()) {
        if (listed.path == path) info = listed;
    }
    return std::make_unique<V4l2Driver>(info);
}

// Runs one step of opening; its error message names the source even when the driver's
// own message does not.
template <typename Step>
void OpenStep(const OpenedSource& opened, Step step) {
    try {
        step();
    } catch (const AppError& e) {
        // A message that already contains the source name is passed on unchanged, so "clip.avi: no
        // such file" stays as it is while "no such file" becomes "cannot open clip.avi: no such
        // file"; the test camera's messages are always prefixed.
        if (e.description().find(opened.name) != std::string::npos &&
            opened.kind != SourceKind::TestCamera) {
            throw;
        }
        throw AppError(e.number(), e.source(),
                       "cannot open " + opened.name + ": " + e.description());
    }
}

}  // namespace

bool LooksLikeUrl(const std::string& source) {
    // scheme "://": a letter, then letters, digits, "+", "-" or ".".
    std::size_t colon = source.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(source[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Exact matches come first, so a file literally named "test" or "-" must be given as "./test" or
// "./-"; only the "/dev/video" prefix makes a camera, other device nodes fall through to the URL
// and file checks.
SourceKind ClassifySource(const std::string& source) {
    if (source == "test") return SourceKind::TestCamera;
    if (source == "-") return SourceKind::StandardInput;
    if (source.rfind("/dev/video", 0) == 0) return SourceKind::Camera;
    if (LooksLikeUrl(source)) return SourceKind::Stream;
    return SourceKind::File;
}

std::string FileSourceForFfmpeg(const std::string& path) {
    // FFmpeg reads "name:" at the start of a relative path as a protocol ("cam:1.avi");
    // "./" keeps it a file name.
    const std::size_t colon = path.find(':');
    // "cam:1.avi" becomes "./cam:1.avi"; "dir/cam:1.avi" and "/abs/a:b" stay as they are because a
    // slash comes first. An empty path has no colon, so path[0] is never read.
    if (colon != std::string::npos && path[0] != '/' && path.find('/') > colon) return "./" + path;
    return path;
}

std::int64_t BytesForPicture(int width, int height) {
    // The product is taken in double so large sides cannot overflow int; 1920x1080 gives 2.0736
    // megapixels.
    const double megapixels = static_cast<double>(width) * height / 1e6;
    return static_cast<std::int64_t>(kBaseBytes + megapixels * kBytesPerMegapixel);
}

std::int64_t AvailableMemoryBytes() {
    // Each line is read as key, number and unit; MemAvailable is given in kiB. The result is -1
    // when no such line is read.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::int64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") return kib * 1024;
    }
    return -1;
}

void CheckPictureSize(const std::string& name, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The side check comes first, so the memory estimate never sees a zero or negative side.
    if (width < 1 || height < 1 || width > kMostPictureSide || height > kMostPictureSide) {
        throw AppError(kExitSourceOrOutputError, "tarnwick-detect",
                       name + ": pictures of " + size + " pixels cannot be watched (1 to " +
                           std::to_string(kMostPictureSide) + " pixels a side)");
    }
    const std::int64_t needed = BytesForPicture(width, height);
    const std::int64_t available = AvailableMemoryBytes();
    // A -1 from AvailableMemoryBytes skips this check; the message shows both amounts in MiB
    // (shifted by 20).
    if (available >= 0 && needed > available) {
        throw AppError(kExitSourceOrOutputError, "tarnwick-detect",
                       name + ": pictures of " + size + " pixels need about " +
                           std::to_string(needed >> 20) + " MB of memory; " +
                           std::to_string(available >> 20) + " MB are available");
    }
}

OpenedSource OpenDetectSource(const DetectOptions& options, const SettingsStore& settings) {
    OpenedSource opened;
    opened.kind = ClassifySource(options.source);
    opened.name = options.source;
    switch (opened.kind) {
        case SourceKind::TestCamera:
            opened.name = "the built-in test camera";
            opened.driver =
                std::make_unique<TestCameraDriver>(nullptr, TestCameraScene::load(settings));
            break;
        case SourceKind::Camera:
            opened.driver = V4l2Camera(options.source);
            break;
        case SourceKind::File:
        case SourceKind::StandardInput:
        case SourceKind::Stream: {
            // Files, pipes and streams deliver their own size, so --size is a usage error here.
            if (options.size) {
                throw UsageError("--size applies to the test camera and V4L2 devices, not to " +
                                 options.source);
            }
            std::string input = options.source;
            if (opened.kind == SourceKind::StandardInput) {
                opened.name = "standard input";
                // FFmpeg's name for file descriptor 0.
                input = "pipe:0";
            } else if (opened.kind == SourceKind::File) {
                input = FileSourceForFfmpeg(options.source);
            }
            // Opening, and each read after it, gives up after --timeout, and at once on a
            // stop signal.
            const auto limit = std::chrono::duration_cast<FfmpegInterrupt::Clock::duration>(
                std::chrono::duration<double>(options.timeout));
            auto arm = [limit](FfmpegInterrupt& interrupt) {
                interrupt.setWaitLimit(limit);
                interrupt.setPredicate([] { return StopRequested(); });
            };
            auto file = std::make_unique<FileDriver>(nullptr);
            const auto openStart = FfmpegInterrupt::Clock::now();
            OpenStep(opened, [&] {
                try {
                    file->setOpenInterrupt(arm);
                    file->setSource(QString::fromStdString(input));
                    file->open();
                } catch (const AppError&) {
                    // A failure within the limit, or after a stop, is passed on as it is; one that
                    // came after the limit has passed is reported as no answer.
                    if (StopRequested() || FfmpegInterrupt::Clock::now() - openStart < limit) throw;
                    throw AppError(kExitSourceOrOutputError, "tarnwick-detect",
                                   "cannot open " + opened.name + ": no answer within " +
                                       QString::number(options.timeout).toStdString() + " seconds");
                }
            });
            opened.driver = std::move(file);
            break;
        }
    }
    // Files and standard input are the only sources that are not live.
    opened.live = opened.kind == SourceKind::Stream || opened.kind == SourceKind::TestCamera ||
                  opened.kind == SourceKind::Camera;
    CaptureDriver& driver = *opened.driver;
    OpenStep(opened, [&] {
        // The file driver was already opened above and is not opened again; the test camera and
        // V4L2 drivers open here.
        if (!driver.isOpen()) driver.open();
    });

    DibFormat format = driver.format();
    // The bit depth always comes from the options; the size only when --size was given.
    format.bitCount = options.bits;
    if (options.size) {
        format.width = options.size->width;
        format.height = options.size->height;
    }
    // Before the driver and the detector allocate anything for the picture.
    CheckPictureSize(opened.name, format.width, format.height);
    if (!driver.setFormat(format)) {
        if (options.size) {
            throw UsageError("--size " + std::to_string(format.width) + "x" +
                             std::to_string(format.height) + " is not offered by " + opened.name +
                             " (offered: " + SizesText(driver.frameSizes()) + ")");
        }
        // The source's own size is taken before the 24-bit retry below may change the driver's
        // format.
        const FrameSize native{driver.format().width, driver.format().height};
        DibFormat asIs = driver.format();
        asIs.bitCount = 24;
        // The 24-bit retry tells which part was refused: if the native picture is accepted at 24
        // bits, the requested --bits was the problem.
        if (options.bits != 24 && driver.setFormat(asIs)) {
            throw UsageError("--bits " + std::to_string(options.bits) + " is not offered by " +
                             opened.name);
        }
        // The source's own picture is one that the driver cannot deliver.
        std::string why = driver.lastError().toStdString();
        throw AppError(kExitSourceOrOutputError, "tarnwick-detect",
                       opened.name + ": pictures of " + std::to_string(native.width) + "x" +
                           std::to_string(native.height) + " pixels cannot be read (" +
                           (why.empty() ? "16 to 8192 pixels a side" : why) + ")");
    }
    // Cameras and the test camera are paced in real time; files, pipes and streams are read as
    // fast as frames arrive.
    driver.setPacing(opened.kind == SourceKind::TestCamera || opened.kind == SourceKind::Camera
                         ? Pacing::RealTime
                         : Pacing::AsFastAsRead);
    // The detector and the recorder read rows through their stride: 8-bit frames can be the
    // decoder's luma plane as it is.
    driver.setDecodedRows(true);
    // Starting comes last, after the format, pacing and row mode are set.
    OpenStep(opened, [&] { driver.start(); });
    return opened;
}

}  // namespace tarnwick::detect
