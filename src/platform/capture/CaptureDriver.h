// A source of video frames for the capture service: a camera, the built-in test camera, or a
// video file or stream. The service drives it from the UI thread; a driver may read its device
// on a worker thread and hand the newest frame over. The same interface serves tools that pull
// frames without any window (see nextFrame and setPacing).
//
// Life cycle: open() -> [setFormat()] -> start() -> nextFrame()... -> stop() -> close().
// setFormat() may also be called while started: the driver restarts its stream.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/capture/DibFormat.h"

class QWidget;

namespace tarnwick {

class SettingsStore;

// One frame as a driver hands it out.
struct DriverFrame {
    // Bottom-up DIB pixels in the driver's format(). Valid until the next nextFrame(), stop(),
    // setFormat() or close() of the same driver; the driver reuses its buffers.
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    // Increasing frame number of the source (0 for the first frame after start()). A gap means
    // frames the reader did not take in time (real-time pacing only) or frames of a file that
    // could not be read because they were cut short.
    std::uint64_t number = 0;
    // Presentation time from the start of the source, in microseconds: a file's own time stamps
    // (after a loop the time keeps growing), a camera's capture time, the test camera's
    // number / frame rate.
    std::int64_t ptsMicros = 0;
    // 0: `data` is a DIB as above. Above 0 (only for a reader that allowed decoded rows): the
    // rows lie top-down from `data`, this many bytes apart, as the decoder left them.
    std::ptrdiff_t topDownStride = 0;
};

enum class FrameWait {
    Frame,        // `out` holds a new frame
    Timeout,      // no new frame within the time given
    EndOfStream,  // a file without looping has ended (AsFastAsRead only)
    Failed,       // the source failed or is gone; lastError() says why
};

enum class Pacing {
    // The source runs at its own rate; a frame that is not taken before the next one is ready
    // is replaced (counted as a gap in the numbers). A file loops at its end. Used by the
    // capture window.
    RealTime,
    // Every frame in order, produced when asked, never dropped, without waiting for the clock:
    // a file is decoded as fast as it is read and ends with EndOfStream (no loop); the test
    // camera runs on a virtual clock (frame n is at n / frame rate). For tools and tests.
    AsFastAsRead,
};

// Where a driver's stream stands. Starting: start() is setting the stream up; Failed: the start
// or the stream failed (lastError() says why) and stays so until the next stop() and start().
enum class DriverState { Stopped, Starting, Running, Failed };

class CaptureDriver {
public:
    virtual ~CaptureDriver() = default;

    virtual QString name() const = 0;
    virtual QString version() const = 0;

    // Opens the source. Throws AppError whose description names the device or path and the
    // reason.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The frame sizes the source offers (at least the current one once open).
    virtual std::vector<FrameSize> frameSizes() const = 0;
    // The format frames are delivered in.
    virtual DibFormat format() const = 0;
    // Chooses size and depth; false (nothing changed) if the size or depth is not offered.
    virtual bool setFormat(const DibFormat& format) = 0;
    // The source's nominal rate, frames per second (0 when unknown).
    virtual double frameRate() const = 0;

    // Call before start().
    virtual void setPacing(Pacing pacing) = 0;
    // Call before start(). With `allow`, an 8-bit frame produced when asked (AsFastAsRead) may
    // be the decoder's own luma plane, handed out as it is (see DriverFrame::topDownStride):
    // no conversion and no copy. For readers that take the rows through their stride; the
    // capture window and its callbacks keep DIBs.
    virtual void setDecodedRows(bool allow) { (void)allow; }
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;
    virtual DriverState state() const {
        return isStarted() ? DriverState::Running : DriverState::Stopped;
    }
    // True while the driver is open without a usable source that its source dialog can choose
    // (a file driver without a file): it connects, shows no picture and says why.
    virtual bool needsSource() const { return false; }

    // Waits up to `timeout` (0: do not wait) for a frame newer than the last one returned and
    // hands it out. Never returns the same frame twice. Never spins: it sleeps on the source.
    virtual FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) = 0;
    // Called (from any thread) whenever a new frame becomes ready, so that a UI loop can sleep
    // until then. May be empty.
    virtual void setFrameReadyNotifier(std::function<void()> notify) = 0;
    // Why the last open()/nextFrame() failed or ended (names the device or path).
    virtual QString lastError() const = 0;

    // The driver's own dialogs; each returns false when the driver has none or it was cancelled.
    virtual bool hasSourceDialog() const { return false; }
    virtual bool sourceDialog(QWidget* /*parent*/) { return false; }
    virtual bool hasDisplayDialog() const { return false; }
    virtual bool displayDialog(QWidget* /*parent*/) { return false; }
};

// A driver as the enumeration lists it: its name and version, and how to make it.
struct DriverEntry {
    QString name;
    QString version;
    std::function<std::unique_ptr<CaptureDriver>()> create;
};

// The drivers of this machine in index order: the V4L2 video-capture devices (/dev/video*, by
// number), the built-in test camera, "Video file or stream"; at most nine. `settings` keeps the
// file driver's remembered path and the test camera's scene; it must outlive the drivers.
std::vector<DriverEntry> systemCaptureDrivers(SettingsStore* settings);

// A listed driver whose open() always fails with `reason` (for tests of connect failures).
DriverEntry unavailableDriverEntry(const QString& name, const QString& version,
                                   const QString& reason = QStringLiteral("device not available"));

}  // namespace tarnwick
