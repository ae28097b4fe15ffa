// The capture service: one object per program (CaptureService) that knows the drivers and the
// injected settings store and message boxes, and capture windows (CaptureWindow) that connect
// to a driver, show its current frame unscaled at their top-left corner, hand frames to the
// program's callbacks on the UI thread, and record sequences into AVI files.
#pragma once

#include <QImage>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/AudioInput.h"
#include "platform/capture/AviWriter.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/CaptureRecords.h"
#include "platform/capture/DisplayConverter.h"
#include "platform/capture/FfmpegLog.h"
#include "platform/capture/SequenceRecorder.h"

namespace tarnwick {

class SettingsStore;
class MessageBoxes;
class CaptureWindow;
class PaletteBuilder;

// What a capture window is doing. The work of most states runs a nested event loop (a wait,
// a dialog, a callback that asks a question), during which only what that state allows is
// accepted; every state but Idle keeps the window alive until its work has returned.
enum class CaptureActivity : std::uint8_t {
    Idle,              // nothing of the window runs; preview frames come
    PreviewCallback,   // the frame callback of a preview frame runs
    Dialog,            // one of the driver's dialogs is open
    Asking,            // the question before a sequence is shown
    Grab,              // a grab runs
    GrabWaiting,       // ... and waits for the source's next frame
    GrabCallback,      // ... and the frame callback runs
    Sequence,          // a sequence records
    SequenceSleeping,  // ... and waits for the next frame's due time
    SequenceWaiting,   // ... and waits for the source's next frame
    SequenceCallback,  // ... and the video-stream callback runs
    Closing,           // the window was destroyed while work ran: that work unwinds, then it goes
};

// Status and error callbacks: the window, a message number and its text. Return value unused.
using CapStatusCallback = std::function<int(CaptureWindow*, int, const QString&)>;
using CapErrorCallback = std::function<int(CaptureWindow*, int, const QString&)>;
// Frame and video-stream callbacks: the window and the frame's header.
using CapVideoCallback = std::function<int(CaptureWindow*, VIDEOHDR*)>;

class CaptureService {
public:
    // `settings` and `boxes` may be null (then nothing is remembered, and questions go to plain
    // Qt message boxes); they must outlive the service and its windows.
    CaptureService(SettingsStore* settings, MessageBoxes* boxes, std::vector<DriverEntry> drivers);
    // The drivers of this machine (systemCaptureDrivers).
    CaptureService(SettingsStore* settings, MessageBoxes* boxes);

    static constexpr int kMaxDrivers = 9;
    // Index order as listed; only the first nine count.
    const std::vector<DriverEntry>& drivers() const { return drivers_; }
    void setDrivers(std::vector<DriverEntry> drivers);

    SettingsStore* settings() const { return settings_; }
    MessageBoxes* messageBoxes() const { return boxes_; }
    // FFmpeg's error lines; every capture window hands them to its error callback.
    FfmpegLogRoute& ffmpegLog() const { return *log_; }

    // The sound input of sequences (the desktop's sound server unless one was set).
    AudioInput& audioInput();
    void setAudioInput(std::unique_ptr<AudioInput> input) { audio_ = std::move(input); }

private:
    SettingsStore* settings_;
    MessageBoxes* boxes_;
    std::vector<DriverEntry> drivers_;
    std::unique_ptr<FfmpegLogRoute> log_;
    std::unique_ptr<AudioInput> audio_;
};

// The frame as the driver delivered it, kept after the callbacks: its header (format) and its
// pixels. Save-frame, palettes, copy and the detector read it, not the display image. The pixels
// stay in the driver's buffer (no copy) until the window takes the next frame; a change of
// driver or format forgets the frame.
struct RawFrame {
    BITMAPINFOHEADER header;  // biSize 0: no frame
    const std::uint8_t* bits = nullptr;
    std::uint32_t bytes = 0;
    std::uint64_t number = 0;
    bool empty() const { return bits == nullptr; }
};

class CaptureWindow : public QWidget {
    Q_OBJECT
public:
    CaptureWindow(CaptureService& service, QWidget* parent);
    ~CaptureWindow() override;

    CaptureService& service() const { return service_; }

    // Driver. The driver connected before is closed first (its device, port or file free
    // again); the new one is opened, set to the last format chosen, and started. A driver whose
    // stream does not start is not connected (false, and the error callback says why; the
    // driver before is connected again), except a driver that still needs its source chosen:
    // it connects without a picture.
    bool driverConnect(int index);
    // The two halves of driverConnect, for a caller that opens on a worker thread (a network
    // stream may take seconds to open): startDriver opens and starts a driver made from entry
    // `index` of the list (any thread; the driver is not shared yet) and returns why it failed
    // (empty: started); driverConnect(index, started) then puts it in place on the UI thread.
    static QString startDriver(CaptureDriver& driver);
    bool driverConnect(int index, std::unique_ptr<CaptureDriver> started);
    // Closes the driver (its device, port or file free again, so that a new driver of the same
    // entry can open it) and keeps it in its place without a picture: the same index and
    // format, and a start on the UI thread would open it again. For a caller that reopens the
    // entry on a worker thread. False while work of the window runs or no driver is connected.
    bool driverRelease();
    bool driverDisconnect();
    bool isConnected() const { return driver_ != nullptr; }
    int driverIndex() const { return driverIndex_; }
    CaptureDriver* driver() const { return driver_.get(); }
    bool driverCaps(CAPDRIVERCAPS& caps) const;

    // An empty function removes the callback. A callback may replace or remove itself. A
    // callback that throws is stopped at the window: the error callback gets its message.
    // A new status callback hears at once why no picture is shown, if none is.
    void setStatusCallback(CapStatusCallback cb) {
        statusCb_ = share(std::move(cb));
        if (!noPicture_.isEmpty()) reportStatus(IDS_CAP_SOURCE_LOST, noPicture_);
    }
    void setErrorCallback(CapErrorCallback cb) { errorCb_ = share(std::move(cb)); }
    void setFrameCallback(CapVideoCallback cb) { frameCb_ = share(std::move(cb)); }
    void setVideoStreamCallback(CapVideoCallback cb) { streamCb_ = share(std::move(cb)); }

    // Display.
    bool setPreview(bool on);
    bool setOverlay(bool on);  // no driver has overlay: switching it on fails
    bool setPreviewRate(int milliseconds);
    bool isPreviewing() const { return preview_; }
    CAPSTATUS status() const;
    // Why no picture is shown (no source, a failed source); empty while frames come.
    QString noPictureReason() const { return noPicture_; }

    // Format.
    BITMAPINFOHEADER videoFormat() const;  // biSize 0 when not connected
    bool setVideoFormat(const BITMAPINFOHEADER& header);

    // Grabs: wait (2 s at most) for the next frame, show it and pass it to the frame callback.
    // grabFrame() also stops the preview.
    bool grabFrameNoStop();
    bool grabFrame();

    // Sequences.
    CAPTUREPARMS captureSetup() const { return parms_; }
    bool setCaptureSetup(const CAPTUREPARMS& parms);
    // With fYield 0 returns when the sequence has ended; true when it ended without error.
    bool captureSequence();
    // Frames that the next sequences write before their own (null when none is left); an
    // empty function for none.
    void setSequenceLeadIn(std::function<const std::uint8_t*()> next) { leadIn_ = std::move(next); }
    bool captureStop();   // ends a running sequence after the running callback returns
    bool captureAbort();  // the same (no audio to discard)
    CaptureActivity activity() const { return state_.load(); }
    // A sequence is recording (capCaptureSequence has not returned); while it runs only its
    // abort keys and buttons should act.
    bool isCapturing() const { return capturing(); }
    bool isInCallback() const;  // a frame or stream callback runs
    // Work of the window is on the stack (a nested event loop may run).
    bool isBusy() const { return activity() != CaptureActivity::Idle; }

    // Stops a running sequence, disconnects the driver and deletes the window: at once when
    // nothing of it runs; from inside a callback, a grab, a dialog or a sequence the window is
    // hidden and detached from its parent at once and deleted when that work has returned.
    void destroyWindow();

    bool setCaptureFile(const std::string& path);  // UTF-8
    // Makes the capture file `bytes` long with its space reserved on disk (the earlier contents
    // are lost); a failure goes to the error callback naming the file. (CaptureFileAlloc.cpp)
    bool allocateCaptureFile(std::int64_t bytes);
    std::string captureFile() const { return captureFile_; }
    AviCompression compression() const { return compression_; }
    void setCompression(const AviCompression& c) { compression_ = c; }

    // Dialogs (modal, owned by this window's top-level window). A dialog that changes the
    // frame size or depth emits formatChanged.
    bool dialogVideoFormat();
    bool dialogVideoSource();
    bool dialogVideoDisplay();
    bool dialogVideoCompression();

    // The last frame shown (null image when none).
    const QImage& currentImage() const { return shown_; }
    // The last frame as delivered, with its header.
    const RawFrame& lastFrame() const { return raw_; }
    bool editCopy();  // the current frame to the clipboard

    // The capture file under another name: its recorded data copied to `path`, which it
    // replaces once whole (CaptureFileOps.cpp).
    bool saveCaptureFileAs(const std::string& path);
    // The frame the window holds as a .bmp file.
    bool saveFrameDib(const std::string& path);
    // Single frames into the capture file: open starts a new AVI file in the current format,
    // each frame grabs the next frame and appends it (the file is a whole AVI file after every
    // frame), close finishes the file.
    bool captureSingleFrameOpen();
    bool captureSingleFrame();
    bool captureSingleFrameClose();
    bool isSingleFrameOpen() const { return singleFrames_ != nullptr; }

    // Palettes (CapturePalette.cpp): the colour table of the 8-bit output, darkest entry first;
    // empty while the 8-bit output is grey.
    const std::vector<RGBQUAD>& palette() const { return palette_; }
    bool paletteOpen(const std::string& path);
    bool paletteSave(const std::string& path);
    // Samples `frames` frames and makes a palette of at most `colours` entries.
    bool paletteAuto(int frames, int colours);
    // With `grab`, adds the next frame to the samples; without, makes the palette of the
    // samples added so far.
    bool paletteManual(bool grab, int colours);

    // The PCM format of the sound that sequences record.
    WAVEFORMATEX audioFormat() const { return audioFormat_; }
    bool setAudioFormat(const WAVEFORMATEX& format);

signals:
    // A sequence has begun (true) or ended (false).
    void capturingChanged(bool capturing);
    // The format of the frames has changed (a dialog, a new source, setVideoFormat): frames of
    // the old size no longer come. Emitted on the UI thread after the change.
    void formatChanged(const BITMAPINFOHEADER& previous, const BITMAPINFOHEADER& current);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A piece of work in state `to` for exactly its duration (also when it throws): entered
    // from the state before, which it returns to; the outermost work to leave a Closing window
    // carries out the teardown.
    class ActivityScope {
    public:
        ActivityScope(CaptureWindow* w, CaptureActivity to) : w_(w), from_(w->activity()) {
            w->enter(to);
        }
        ~ActivityScope() {
            if (w_) w_->leave(from_);
        }
        bool alive() const { return !w_.isNull(); }
        ActivityScope(const ActivityScope&) = delete;
        ActivityScope& operator=(const ActivityScope&) = delete;

    private:
        QPointer<CaptureWindow> w_;
        CaptureActivity from_;
    };

    // The state's transitions, all of them here.
    void enter(CaptureActivity to);
    void leave(CaptureActivity back);
    // The one end of a window: the driver closed, the window deleted.
    void teardown();
    // Whether `work` may begin in the present state.
    bool mayStart(CaptureActivity work) const;
    bool capturing() const;
    bool closing() const { return activity() == CaptureActivity::Closing; }

    // Makes, opens and starts driver `index`; null (and why) when it does not start.
    std::unique_ptr<CaptureDriver> openDriver(int index, QString& failure);
    // Makes `drv` (opened and started) the window's driver.
    void installDriver(std::unique_ptr<CaptureDriver> drv, int index, bool preview);
    void previewTick();
    void frameReadySignal();
    void showFrame(const DriverFrame& frame);
    void showNoPicture(const QString& reason);
    template <typename F>
    static std::shared_ptr<const F> share(F f) {
        return f ? std::make_shared<const F>(std::move(f)) : nullptr;
    }
    // Calls the frame or stream callback; false when the window went away meanwhile.
    bool deliver(std::shared_ptr<const CapVideoCallback> cb, const DriverFrame& frame,
                 std::uint32_t timeMs);
    void wakeFromDriver();
    void reportStatus(int id, const QString& text);
    void reportError(int id, const QString& text);
    void driverFailed(const QString& reason);
    bool sequenceBody();
    // The one wait for a frame (grabs and sequences): arms the wake-up, then polls the driver;
    // a wake-up is only a hint to poll again, until a frame, a failure, a stop or the deadline.
    FrameArrival waitForFrame(DriverFrame& frame, std::int64_t deadlineMs);
    // Processes events until the deadline or a stop; `forFrame`: also only until the first
    // events (perhaps a frame's wake-up) have been handled. False when the window went away.
    bool waitUntil(std::int64_t deadlineMs, bool forFrame);
    bool askToStart();
    void stopDriverQuietly();
    // After a change of the driver's format: forget the old frame, tell the owner.
    void formatMayHaveChanged(const BITMAPINFOHEADER& before);
    // The colour table of frames of `bitCount` bits (256 entries for 8 bits, else none).
    std::vector<RGBQUAD> paletteForDepth(int bitCount) const;
    void setPalette(std::vector<RGBQUAD> entries);
    // An 8-bit frame's brightness bytes become palette indices (while a palette is set).
    void applyPalette(DriverFrame& frame);
    bool sampleFrame(PaletteBuilder& builder);

    CaptureService& service_;
    std::unique_ptr<CaptureDriver> driver_;
    int driverIndex_ = -1;
    // Shared so that a running callback survives its own replacement without a copy per frame.
    std::shared_ptr<const CapStatusCallback> statusCb_;
    std::shared_ptr<const CapErrorCallback> errorCb_;
    std::shared_ptr<const CapVideoCallback> frameCb_;
    std::shared_ptr<const CapVideoCallback> streamCb_;
    // The driver's worker signals new frames here; the UI thread reads it (no allocation).
    int wakeFd_ = -1;
    QSocketNotifier* wakeNotifier_ = nullptr;
    QTimer previewTimer_;
    bool preview_ = false;
    int previewRateMs_ = 40;
    CAPTUREPARMS parms_;
    std::function<const std::uint8_t*()> leadIn_;
    std::string captureFile_;
    AviCompression compression_;
    QImage shown_;
    DisplayConverter display_;  // makes shown_ of 24-bit frames
    RawFrame raw_;
    QString noPicture_;
    VIDEOHDR hdr_;
    std::int64_t streamStartMs_ = 0;

    // Read by the driver's worker too: a frame wakes the UI thread while a wait for it runs.
    std::atomic<CaptureActivity> state_{CaptureActivity::Idle};
    // A sequence was asked to end; it ends after the running callback.
    bool stopRequested_ = false;
    bool sourceFailed_ = false;
    std::atomic<bool> previewWake_{false};
    std::int64_t lastPreviewMs_ = 0;
    CAPSTATUS lastSequence_;
    DWORD lastError_ = 0;

    std::unique_ptr<AviWriter> singleFrames_;
    DibFormat singleFormat_;
    std::vector<RGBQUAD> palette_;
    std::vector<std::uint8_t> paletteMap_;    // brightness -> index
    std::vector<std::uint8_t> paletteFrame_;  // the mapped frame
    // The driver's own bytes (brightness) of the last frame mapped, and that frame's number:
    // palettes are sampled from them, not from the indices of the palette shown.
    const std::uint8_t* unmappedBits_ = nullptr;
    std::uint64_t unmappedNumber_ = 0;
    QList<QRgb> shownTable_;  // the display's colour table, made on first use
    std::unique_ptr<PaletteBuilder> paletteSamples_;
    WAVEFORMATEX audioFormat_;
};

}  // namespace tarnwick
