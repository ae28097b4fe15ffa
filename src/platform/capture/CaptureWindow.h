// The capture service: one object per program (CaptureService) that knows the drivers and the
// injected settings store and message boxes, and capture windows (CaptureWindow) that connect
// to a driver, show its current frame unscaled at their top-left corner, hand frames to the
// program's callbacks on the UI thread, and record sequences into AVI files.
#pragma once

#include <QEventLoop>
#include <QImage>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/AviWriter.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/CaptureRecords.h"

namespace tarnwick {

class SettingsStore;
class MessageBoxes;
class CaptureWindow;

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

private:
    SettingsStore* settings_;
    MessageBoxes* boxes_;
    std::vector<DriverEntry> drivers_;
};

class CaptureWindow : public QWidget {
    Q_OBJECT
public:
    CaptureWindow(CaptureService& service, QWidget* parent);
    ~CaptureWindow() override;

    CaptureService& service() const { return service_; }

    // Driver. The connected driver is opened, set to the last format chosen, and started.
    bool driverConnect(int index);
    bool driverDisconnect();
    bool isConnected() const { return driver_ != nullptr; }
    int driverIndex() const { return driverIndex_; }
    CaptureDriver* driver() const { return driver_.get(); }
    bool driverCaps(CAPDRIVERCAPS& caps) const;

    // An empty function removes the callback. A callback may replace or remove itself.
    void setStatusCallback(CapStatusCallback cb) { statusCb_ = share(std::move(cb)); }
    void setErrorCallback(CapErrorCallback cb) { errorCb_ = share(std::move(cb)); }
    void setFrameCallback(CapVideoCallback cb) { frameCb_ = share(std::move(cb)); }
    void setVideoStreamCallback(CapVideoCallback cb) { streamCb_ = share(std::move(cb)); }

    // Display.
    bool setPreview(bool on);
    bool setOverlay(bool on);  // no driver has overlay: switching it on fails
    bool setPreviewRate(int milliseconds);
    bool isPreviewing() const { return preview_; }
    CAPSTATUS status() const;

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
    bool captureStop();   // ends a running sequence after the running callback returns
    bool captureAbort();  // the same (no audio to discard)
    bool isCapturing() const { return capturing_; }
    bool isInCallback() const { return inCallback_; }  // a frame or stream callback runs

    bool setCaptureFile(const std::string& path);  // UTF-8
    std::string captureFile() const { return captureFile_; }
    AviCompression compression() const { return compression_; }
    void setCompression(const AviCompression& c) { compression_ = c; }

    // Dialogs (modal, owned by this window's top-level window).
    bool dialogVideoFormat();
    bool dialogVideoSource();
    bool dialogVideoDisplay();
    bool dialogVideoCompression();

    // The last frame shown (null image when none).
    const QImage& currentImage() const { return shown_; }
    bool editCopy();  // the current frame to the clipboard

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void previewTick();
    void frameReadySignal();
    void showFrame(const DriverFrame& frame);
    template <typename F>
    static std::shared_ptr<const F> share(F f) {
        return f ? std::make_shared<const F>(std::move(f)) : nullptr;
    }
    void deliver(std::shared_ptr<const CapVideoCallback> cb, const DriverFrame& frame,
                 std::uint32_t timeMs);
    void wakeFromDriver();
    void reportStatus(int id, const QString& text);
    void reportError(int id, const QString& text);
    void driverFailed(const QString& reason);
    bool sequenceBody();
    void waitUntil(std::int64_t deadlineMs, bool wakeOnFrame);
    bool askToStart();
    void stopDriverQuietly();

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
    std::string captureFile_;
    AviCompression compression_;
    QImage shown_;
    VIDEOHDR hdr_;
    std::int64_t streamStartMs_ = 0;

    // Sequence state.
    bool capturing_ = false;
    bool stopRequested_ = false;
    bool inCallback_ = false;
    bool sourceFailed_ = false;
    std::atomic<bool> wantFrameWake_{false};
    std::atomic<bool> previewWake_{false};
    std::int64_t lastPreviewMs_ = 0;
    QEventLoop* waitLoop_ = nullptr;
    QTimer waitTimer_;
    CAPSTATUS lastSequence_;
    DWORD lastError_ = 0;
};

}  // namespace tarnwick
