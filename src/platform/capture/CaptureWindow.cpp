#include "platform/capture/CaptureWindow.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <chrono>
#include <cstring>
#include <exception>

#include "core/AppError.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/capture/CaptureDialogSupport.h"
#include "platform/capture/PaletteBuilder.h"

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowMs() {
    return steadyMs();
}

// The virtual key code of a Qt key (letters and digits as their upper-case character).
UINT virtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<UINT>(0x70 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Pause:
            return 0x13;
        default:
            return 0;
    }
}

QImage::Format displayFormat(int bitCount) {
    switch (bitCount) {
        case 8:
            return QImage::Format_Grayscale8;
        case 16:
            return QImage::Format_RGB555;
        default:
            return QImage::Format_RGB32;
    }
}

const QString kCompressionSection = QStringLiteral("capture compression");

}  // namespace

// ---- service ----

CaptureService::CaptureService(SettingsStore* settings, MessageBoxes* boxes,
                               std::vector<DriverEntry> drivers)
    : settings_(settings),
      boxes_(boxes),
      drivers_(std::move(drivers)),
      log_(std::make_unique<FfmpegLogRoute>()) {}

CaptureService::CaptureService(SettingsStore* settings, MessageBoxes* boxes)
    : CaptureService(settings, boxes, systemCaptureDrivers(settings)) {}

void CaptureService::setDrivers(std::vector<DriverEntry> drivers) {
    drivers_ = std::move(drivers);
}

AudioInput& CaptureService::audioInput() {
    if (!audio_) audio_ = desktopAudioInput();
    return *audio_;
}

// ---- window ----

namespace {

// The text of an exception that a callback let out.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& e) {
        return QString::fromStdString(e.description());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("tarnwick::CaptureWindow", "неизвестная ошибка");
    }
}

}  // namespace

CaptureWindow::CaptureWindow(CaptureService& service, QWidget* parent)
    : QWidget(parent), service_(service) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    previewTimer_.setTimerType(Qt::CoarseTimer);
    connect(&previewTimer_, &QTimer::timeout, this, &CaptureWindow::previewTick);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
        connect(wakeNotifier_, &QSocketNotifier::activated, this, &CaptureWindow::wakeFromDriver);
    }
    connect(&service_.ffmpegLog(), &FfmpegLogRoute::message, this,
            [this](const QString& line) { reportError(IDS_CAP_DRIVER_MESSAGE, line); });
    captureFile_ = QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
                       .filePath(QStringLiteral("CAPTURE.AVI"))
                       .toStdString();
    if (SettingsStore* st = service_.settings()) {
        compression_.encoder =
            st->GetSetting(kAppTitle, kCompressionSection, QStringLiteral("encoder"), QString())
                .toStdString();
        compression_.quality = st->GetSetting(kAppTitle, kCompressionSection,
                                              QStringLiteral("quality"), QStringLiteral("75"))
                                   .toInt();
        if (compression_.quality < 1 || compression_.quality > 100) compression_.quality = 75;
    }
}

CaptureWindow::~CaptureWindow() {
    // Deleted by its parent while its own work ran (a nested wait sees it gone and returns).
    stopRequested_ = true;
    stopDriverQuietly();
    delete wakeNotifier_;
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// ---- the window's state ----

namespace {

bool inSequence(CaptureActivity a) {
    return a == CaptureActivity::Sequence || a == CaptureActivity::SequenceSleeping ||
           a == CaptureActivity::SequenceWaiting || a == CaptureActivity::SequenceCallback;
}

bool waitsForFrame(CaptureActivity a) {
    return a == CaptureActivity::GrabWaiting || a == CaptureActivity::SequenceWaiting;
}

// Which work may start inside which: a grab, a sequence or the question only when nothing else
// runs; their waits and callbacks only inside them; Closing from any work.
bool mayEnter(CaptureActivity from, CaptureActivity to) {
    using A = CaptureActivity;
    switch (to) {
        case A::Dialog:
            // Also while a grab waits or hands on its frame: the detector's source dialog is
            // reachable while it runs.
            return from == A::Idle || from == A::PreviewCallback || from == A::GrabWaiting ||
                   from == A::GrabCallback;
        case A::PreviewCallback:
        case A::Asking:
        case A::Grab:
        case A::Sequence:
            return from == A::Idle;
        case A::GrabWaiting:
        case A::GrabCallback:
            return from == A::Grab;
        case A::SequenceSleeping:
        case A::SequenceWaiting:
        case A::SequenceCallback:
            return from == A::Sequence;
        case A::Closing:
            return from != A::Idle && from != A::Closing;
        case A::Idle:
            return false;
    }
    return false;
}

}  // namespace

bool CaptureWindow::mayStart(CaptureActivity work) const {
    return mayEnter(activity(), work);
}

bool CaptureWindow::capturing() const {
    return inSequence(activity());
}

bool CaptureWindow::isInCallback() const {
    const CaptureActivity a = activity();
    return a == CaptureActivity::PreviewCallback || a == CaptureActivity::GrabCallback ||
           a == CaptureActivity::SequenceCallback;
}

void CaptureWindow::enter(CaptureActivity to) {
    // A closing window stays closing: its work only unwinds.
    if (closing()) return;
    Q_ASSERT(mayEnter(activity(), to));
    state_ = to;
}

void CaptureWindow::leave(CaptureActivity back) {
    if (!closing()) {
        state_ = back;
        return;
    }
    // The last of the work has returned: the window goes once the caller's stack is gone too.
    if (back == CaptureActivity::Idle) {
        QMetaObject::invokeMethod(
            this, [this] { teardown(); }, Qt::QueuedConnection);
    }
}

void CaptureWindow::teardown() {
    stopDriverQuietly();
    delete this;
}

void CaptureWindow::destroyWindow() {
    if (closing()) return;
    captureStop();
    if (!isBusy()) {
        teardown();
        return;
    }
    // Work of this window is still on the stack: it sees the state and returns, and the last
    // of it ends the window. Until then nothing of it shows, and the parent's own destruction
    // does not take it along.
    enter(CaptureActivity::Closing);
    previewTimer_.stop();
    hide();
    setParent(nullptr);
}

void CaptureWindow::wakeFromDriver() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
    frameReadySignal();
}

void CaptureWindow::stopDriverQuietly() {
    previewTimer_.stop();
    previewWake_ = false;
    raw_ = RawFrame{};
    if (driver_) {
        driver_->setFrameReadyNotifier({});
        driver_->close();
        driver_.reset();
    }
    driverIndex_ = -1;
}

std::unique_ptr<CaptureDriver> CaptureWindow::openDriver(int index, QString& failure) {
    std::unique_ptr<CaptureDriver> drv;
    try {
        drv = service_.drivers()[static_cast<std::size_t>(index)].create();
    } catch (const std::exception& e) {
        failure = failureText(std::current_exception());
        return nullptr;
    }
    if (!drv) {
        failure = tr("Не удалось создать драйвер захвата");
        return nullptr;
    }
    failure = startDriver(*drv);
    if (failure.isEmpty()) return drv;
    drv->close();
    return nullptr;
}

QString CaptureWindow::startDriver(CaptureDriver& drv) {
    try {
        drv.open();
        drv.setPacing(Pacing::RealTime);
        drv.start();
        if (drv.state() == DriverState::Failed && !drv.needsSource()) {
            DriverFrame none;
            drv.nextFrame(none, std::chrono::milliseconds(0));
            const QString failure = drv.lastError();
            return failure.isEmpty() ? tr("Источник видео не запустился") : failure;
        }
    } catch (const std::exception& e) {
        return failureText(std::current_exception());
    }
    return QString();
}

bool CaptureWindow::driverConnect(int index, std::unique_ptr<CaptureDriver> started) {
    const auto& list = service_.drivers();
    if (!started || isBusy() || index < 0 || index >= static_cast<int>(list.size())) {
        return false;
    }
    const BITMAPINFOHEADER before = videoFormat();
    const bool wasPreview = preview_;
    stopDriverQuietly();
    installDriver(std::move(started), index, wasPreview);
    formatMayHaveChanged(before);
    return true;
}

bool CaptureWindow::driverRelease() {
    if (!driver_ || isBusy()) return false;
    previewTimer_.stop();
    previewWake_ = false;
    driver_->setFrameReadyNotifier({});
    driver_->close();
    // The frame shown and kept lay in the closed driver's buffers.
    shown_ = QImage();
    raw_ = RawFrame{};
    if (noPicture_.isEmpty()) noPicture_ = tr("Источник видео переподключается");
    sourceFailed_ = true;
    update();
    return true;
}

void CaptureWindow::installDriver(std::unique_ptr<CaptureDriver> drv, int index, bool preview) {
    driver_ = std::move(drv);
    driverIndex_ = index;
    sourceFailed_ = false;
    noPicture_.clear();
    driver_->setFrameReadyNotifier([this] {
        if ((waitsForFrame(state_.load()) || previewWake_.load()) && wakeFd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
        }
    });
    streamStartMs_ = nowMs();
    if (driver_->needsSource()) {
        // Connected so that its source dialog can be reached; no picture until then.
        sourceFailed_ = true;
        showNoPicture(driver_->lastError());
    }
    if (preview) {
        previewWake_ = true;
        if (!sourceFailed_) previewTimer_.start(previewRateMs_);
    }
}

bool CaptureWindow::driverConnect(int index) {
    if (isBusy()) return false;
    const auto& list = service_.drivers();
    if (index < 0 || index >= CaptureService::kMaxDrivers ||
        index >= static_cast<int>(list.size()) || !list[index].create) {
        return false;
    }
    const BITMAPINFOHEADER before = videoFormat();
    const bool wasPreview = preview_;
    const int previous = driverIndex_;
    // The old connection goes first: a device, a port or a file is held by one connection at
    // a time, so the same driver chosen again would otherwise find its source taken.
    stopDriverQuietly();
    QString failure;
    std::unique_ptr<CaptureDriver> drv = openDriver(index, failure);
    if (!drv) {
        lastError_ = IDS_CAP_VIDEO_OPEN_ERROR;
        reportError(IDS_CAP_VIDEO_OPEN_ERROR, failure);
        // The driver connected before comes back as it was.
        if (previous >= 0) {
            QString again;
            if (std::unique_ptr<CaptureDriver> back = openDriver(previous, again)) {
                installDriver(std::move(back), previous, wasPreview);
            } else {
                reportError(IDS_CAP_VIDEO_OPEN_ERROR, again);
            }
        }
        formatMayHaveChanged(before);
        return false;
    }
    installDriver(std::move(drv), index, wasPreview);
    formatMayHaveChanged(before);
    return true;
}

bool CaptureWindow::driverDisconnect() {
    if (!driver_ || isBusy()) return false;
    const BITMAPINFOHEADER before = videoFormat();
    stopDriverQuietly();
    formatMayHaveChanged(before);
    return true;
}

bool CaptureWindow::driverCaps(CAPDRIVERCAPS& caps) const {
    if (!driver_) return false;
    caps = CAPDRIVERCAPS{};
    caps.wDeviceIndex = static_cast<UINT>(driverIndex_);
    caps.fHasOverlay = 0;
    caps.fHasDlgVideoSource = driver_->hasSourceDialog() ? 1 : 0;
    caps.fHasDlgVideoFormat = 1;
    caps.fHasDlgVideoDisplay = driver_->hasDisplayDialog() ? 1 : 0;
    caps.fCaptureInitialized = 1;
    caps.fDriverSuppliesPalettes = 0;
    return true;
}

bool CaptureWindow::setPreview(bool on) {
    if (!driver_) return false;
    preview_ = on;
    previewWake_ = on;
    if (on && !sourceFailed_) {
        previewTimer_.start(previewRateMs_);
    } else {
        previewTimer_.stop();
    }
    return true;
}

bool CaptureWindow::setOverlay(bool on) {
    // None of the drivers has an overlay; switching it off always succeeds.
    return driver_ != nullptr && !on;
}

bool CaptureWindow::setPreviewRate(int milliseconds) {
    if (!driver_ || milliseconds < 0) return false;
    previewRateMs_ = std::max(1, milliseconds);
    if (previewTimer_.isActive()) previewTimer_.start(previewRateMs_);
    return true;
}

CAPSTATUS CaptureWindow::status() const {
    CAPSTATUS s = lastSequence_;
    if (driver_) {
        const DibFormat f = driver_->format();
        s.uiImageWidth = static_cast<UINT>(f.width);
        s.uiImageHeight = static_cast<UINT>(f.height);
    } else {
        s.uiImageWidth = 0;
        s.uiImageHeight = 0;
    }
    s.fLiveWindow = preview_ ? 1 : 0;
    s.fOverlayWindow = 0;
    s.fCapturingNow = capturing() ? 1 : 0;
    s.fCapFileExists =
        !captureFile_.empty() && QFileInfo::exists(QString::fromStdString(captureFile_));
    s.dwReturn = lastError_;
    return s;
}

BITMAPINFOHEADER CaptureWindow::videoFormat() const {
    if (!driver_) {
        BITMAPINFOHEADER h;
        h.biSize = 0;
        return h;
    }
    return driver_->format().header();
}

bool CaptureWindow::setVideoFormat(const BITMAPINFOHEADER& h) {
    if (!driver_ || capturing() || isInCallback() || closing()) return false;
    if (h.biPlanes != 1 || h.biCompression != BI_RGB || h.biHeight <= 0 || h.biWidth <= 0 ||
        !DibFormat::validBitCount(h.biBitCount)) {
        return false;
    }
    const BITMAPINFOHEADER before = videoFormat();
    const bool ok = driver_->setFormat(DibFormat{h.biWidth, h.biHeight, h.biBitCount});
    if (ok) {
        sourceFailed_ = false;
        noPicture_.clear();
        streamStartMs_ = nowMs();
        if (preview_) previewTimer_.start(previewRateMs_);
    } else if (!driver_->lastError().isEmpty()) {
        // The driver tried the new format and went back to the old one.
        reportError(IDS_CAP_VIDEO_OPEN_ERROR, driver_->lastError());
    }
    formatMayHaveChanged(before);
    return ok;
}

void CaptureWindow::formatMayHaveChanged(const BITMAPINFOHEADER& before) {
    const BITMAPINFOHEADER now = videoFormat();
    if (std::memcmp(&before, &now, sizeof now) == 0) return;
    raw_ = RawFrame{};
    emit formatChanged(before, now);
}

void CaptureWindow::showFrame(const DriverFrame& frame) {
    const DibFormat f = driver_->format();
    raw_.header = f.header();
    raw_.bits = frame.data;
    raw_.bytes = frame.bytes;
    raw_.number = frame.number;
    if (frame.bytes < f.imageBytes()) return;  // never read past a short buffer
    // 8-bit frames with a palette show its colours.
    const bool indexed = f.bitCount == 8 && !palette_.empty();
    const QImage::Format qf = indexed ? QImage::Format_Indexed8 : displayFormat(f.bitCount);
    if (shown_.width() != f.width || shown_.height() != f.height || shown_.format() != qf) {
        shown_ = QImage(f.width, f.height, qf);
        shownTable_.clear();
    }
    if (indexed && shownTable_.isEmpty()) {
        for (const RGBQUAD& q : paletteForDepth(8)) {
            shownTable_.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
        shown_.setColorTable(shownTable_);
    }
    // Kept in the window system's own 32-bit layout where possible, so painting is a plain copy.
    if (f.bitCount == 24) {
        if (!display_.toRgb32(f, frame.data, shown_.bits(),
                              static_cast<int>(shown_.bytesPerLine()))) {
            shown_ = QImage();  // out of memory for the converter: no picture rather than junk
            return;
        }
    } else {
        for (int y = 0; y < f.height; ++y) {
            const std::uint8_t* s = f.topRow(frame.data, y);
            if (f.bitCount == 32) {
                auto* d = reinterpret_cast<std::uint32_t*>(shown_.scanLine(y));
                std::memcpy(d, s, static_cast<std::size_t>(f.width) * 4);
                for (int x = 0; x < f.width; ++x) d[x] |= 0xff000000u;
            } else {
                std::memcpy(shown_.scanLine(y), s,
                            static_cast<std::size_t>(f.width) * (f.bitCount / 8));
            }
        }
    }
    noPicture_.clear();
    update(QRect(0, 0, f.width, f.height));
}

void CaptureWindow::showNoPicture(const QString& reason) {
    // A blank picture, never the last frame of another source (that looks like a hung camera).
    shown_ = QImage();
    raw_ = RawFrame{};
    noPicture_ = reason;
    update();
    reportStatus(IDS_CAP_SOURCE_LOST, reason);
}

void CaptureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!shown_.isNull()) p.drawImage(0, 0, shown_);
    const QRect rest = rect();
    if (shown_.isNull()) {
        p.fillRect(rest, Qt::black);
    } else {
        if (width() > shown_.width()) {
            p.fillRect(QRect(shown_.width(), 0, width() - shown_.width(), height()), Qt::black);
        }
        if (height() > shown_.height()) {
            p.fillRect(QRect(0, shown_.height(), shown_.width(), height() - shown_.height()),
                       Qt::black);
        }
    }
}

bool CaptureWindow::deliver(std::shared_ptr<const CapVideoCallback> cb, const DriverFrame& frame,
                            std::uint32_t timeMs) {
    if (!cb || closing()) return true;
    hdr_ = VIDEOHDR{};
    hdr_.lpData = const_cast<BYTE*>(frame.data);
    hdr_.dwBufferLength = frame.bytes;
    hdr_.dwBytesUsed = frame.bytes;
    hdr_.dwTimeCaptured = timeMs;
    hdr_.dwFlags = VHDR_DONE | VHDR_KEYFRAME;
    std::exception_ptr failure;
    {
        // `cb` holds the callback alive even if it replaces itself.
        const CaptureActivity in = activity();
        ActivityScope scope(this, in == CaptureActivity::Grab ? CaptureActivity::GrabCallback
                                  : in == CaptureActivity::Sequence
                                      ? CaptureActivity::SequenceCallback
                                      : CaptureActivity::PreviewCallback);
        try {
            (*cb)(this, &hdr_);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!scope.alive()) return false;
    }
    // No exception goes on into the event loop: the program hears of it as an error.
    if (failure) reportError(IDS_CAP_CALLBACK_ERROR, failureText(failure));
    return true;
}

void CaptureWindow::reportStatus(int id, const QString& text) {
    const auto call = statusCb_;
    if (!call) return;
    try {
        (*call)(this, id, text);
    } catch (...) {
        // A status callback that fails is not asked again about its own failure.
    }
}

void CaptureWindow::reportError(int id, const QString& text) {
    lastError_ = static_cast<DWORD>(id);
    const auto call = errorCb_;
    if (!call) return;
    try {
        (*call)(this, id, text);
    } catch (...) {
        // Nothing is left to report an error callback's own failure to.
    }
}

void CaptureWindow::driverFailed(const QString& reason) {
    if (sourceFailed_) return;
    sourceFailed_ = true;
    previewTimer_.stop();
    const QString why = reason.isEmpty() ? tr("Источник видео отказал") : reason;
    showNoPicture(why);
    reportError(IDS_CAP_SOURCE_LOST, why);
}

void CaptureWindow::previewTick() {
    // Never take a frame while a callback still holds the previous one, nor during a grab or
    // a sequence.
    if (!driver_ || isBusy() || sourceFailed_) return;
    DriverFrame f;
    const FrameWait r = driver_->nextFrame(f, std::chrono::milliseconds(0));
    if (r == FrameWait::Frame) {
        applyPalette(f);
        lastPreviewMs_ = nowMs();
        showFrame(f);
        deliver(frameCb_, f, static_cast<std::uint32_t>(lastPreviewMs_ - streamStartMs_));
    } else if (r == FrameWait::Failed || r == FrameWait::EndOfStream) {
        driverFailed(driver_->lastError());
    }
}

FrameArrival CaptureWindow::waitForFrame(DriverFrame& f, std::int64_t deadlineMs) {
    // Entered before the first poll: a frame published after the poll always wakes the wait.
    ActivityScope waiting(
        this, capturing() ? CaptureActivity::SequenceWaiting : CaptureActivity::GrabWaiting);
    FrameArrival result = FrameArrival::Timeout;
    for (;;) {
        if (!driver_) {
            result = FrameArrival::Failed;
            break;
        }
        const FrameWait r = driver_->nextFrame(f, std::chrono::milliseconds(0));
        if (r == FrameWait::Frame) {
            applyPalette(f);
            result = FrameArrival::Frame;
            break;
        }
        if (r != FrameWait::Timeout) {
            result = FrameArrival::Failed;
            break;
        }
        if (stopRequested_ || closing()) {
            result = FrameArrival::Stopped;
            break;
        }
        if (nowMs() >= deadlineMs) break;
        // A wake-up may be stale (preview's, or a frame already taken): poll again.
        if (!waitUntil(deadlineMs, true)) return FrameArrival::Stopped;
    }
    return result;
}

bool CaptureWindow::grabFrameNoStop() {
    if (!driver_ || isBusy() || sourceFailed_) return false;
    ActivityScope grab(this, CaptureActivity::Grab);
    QPointer<CaptureWindow> self(this);
    DriverFrame f;
    stopRequested_ = false;
    const FrameArrival r = waitForFrame(f, nowMs() + 2000);
    if (!self) return false;
    if (r == FrameArrival::Frame) {
        showFrame(f);
        return deliver(frameCb_, f, static_cast<std::uint32_t>(nowMs() - streamStartMs_));
    }
    if (r == FrameArrival::Timeout || r == FrameArrival::Stopped) {
        lastError_ = IDS_CAP_NO_FRAME_CAP_ERROR;
        return false;
    }
    driverFailed(driver_ ? driver_->lastError() : QString());
    return false;
}

bool CaptureWindow::grabFrame() {
    if (!driver_) return false;
    setPreview(false);
    return grabFrameNoStop();
}

bool CaptureWindow::setCaptureSetup(const CAPTUREPARMS& parms) {
    if (capturing()) return false;
    parms_ = parms;
    return true;
}

bool CaptureWindow::setCaptureFile(const std::string& path) {
    // While single frames go into the file, it keeps its name (the same name is accepted).
    if (path.empty() || capturing() || (singleFrames_ && path != captureFile_)) return false;
    captureFile_ = path;
    return true;
}

bool CaptureWindow::captureStop() {
    if (!capturing()) return false;
    // A wait sees it when the event that asked has been handled; a callback, when it returns.
    stopRequested_ = true;
    return true;
}

bool CaptureWindow::captureAbort() {
    return captureStop();
}

void CaptureWindow::frameReadySignal() {
    // A wait for the frame polls the driver once this event has been handled.
    if (waitsForFrame(activity())) return;
    // A new frame during preview is shown at once unless the last one is too recent; the
    // timer then takes it at its next tick.
    if (preview_ && nowMs() - lastPreviewMs_ >= previewRateMs_ * 3 / 4) previewTick();
}

bool CaptureWindow::eventFilter(QObject* watched, QEvent* event) {
    if (capturing()) {
        if (event->type() == QEvent::KeyPress && parms_.vKeyAbort != 0) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (virtualKey(k->key()) == (parms_.vKeyAbort & 0xff)) {
                captureStop();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(event);
            if ((m->button() == Qt::LeftButton && parms_.fAbortLeftMouse) ||
                (m->button() == Qt::RightButton && parms_.fAbortRightMouse)) {
                captureStop();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CaptureWindow::askToStart() {
    const QString text = tr("Select OK to start capture of video sequence\nto %1.")
                             .arg(QString::fromStdString(captureFile_));
    const QString title = tr("Capture");
    if (MessageBoxes* boxes = service_.messageBoxes()) {
        return boxes->show(text, title, MsgIcon::Information, MsgButtons::OkCancel) ==
               MsgAnswer::Ok;
    }
    return QMessageBox::information(window(), title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool CaptureWindow::captureSequence() {
    if (!driver_ || isBusy()) return false;
    if (parms_.fYield) {
        // Runs from the event loop; the caller goes on.
        QMetaObject::invokeMethod(
            this, [this] { sequenceBody(); }, Qt::QueuedConnection);
        return true;
    }
    return sequenceBody();
}

bool CaptureWindow::waitUntil(std::int64_t deadline, bool forFrame) {
    const std::int64_t left = deadline - nowMs();
    if (stopRequested_ || closing()) return true;
    QPointer<CaptureWindow> self(this);
    if (left <= 0) {
        // Late (an encoder or a disk slower than the frame rate, with the next frame always
        // there): what came meanwhile is still handled, or no abort could reach the capture.
        QCoreApplication::processEvents();
        return !self.isNull();
    }
    bool due = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &timer, [&due] { due = true; });
    timer.start(static_cast<int>(left));
    // Every event that ends the wait (the deadline, a frame's wake-up, a stop, the window's
    // destruction) comes through the loop: after each batch the conditions are looked at again.
    do {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!self) return false;
    } while (!forFrame && !due && !stopRequested_ && !closing());
    return true;
}

bool CaptureWindow::sequenceBody() {
    if (!driver_ || isBusy()) return false;
    if (singleFrames_) {
        reportError(IDS_CAP_CANTOPEN,
                    tr("Не удалось начать видеозапись в \"%1\": файл открыт для записи "
                       "отдельных кадров. Ничего не записано; сначала закройте запись отдельных "
                       "кадров.")
                        .arg(QString::fromStdString(captureFile_)));
        return false;
    }
    if (sourceFailed_) {
        reportError(IDS_CAP_SOURCE_LOST, driver_->lastError());
        return false;
    }
    if (parms_.fMakeUserHitOKToCapture) {
        bool go = false;
        {
            // The question runs an event loop, in which the window may be destroyed.
            ActivityScope asking(this, CaptureActivity::Asking);
            go = askToStart();
            if (!asking.alive()) return false;
        }
        if (!go || closing() || !driver_) return false;
    }

    QPointer<CaptureWindow> self(this);
    SequenceResult res;
    {
        ActivityScope sequence(this, CaptureActivity::Sequence);
        stopRequested_ = false;
        lastSequence_ = CAPSTATUS{};
        qApp->installEventFilter(this);
        emit capturingChanged(true);
        if (!self || closing()) return false;
        const bool wasPreview = previewTimer_.isActive();
        previewTimer_.stop();
        // Frames older than the start are not part of the sequence.
        {
            DriverFrame stale;
            if (driver_->nextFrame(stale, std::chrono::milliseconds(0)) == FrameWait::Frame) {
                applyPalette(stale);
                showFrame(stale);
            }
        }
        // The hooks run only while the window lives (a parent deleted meanwhile ends the
        // sequence: every wait then reports a stop).
        SequenceHooks hooks;
        hooks.nowUs = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       Clock::now().time_since_epoch())
                .count();
        };
        hooks.sleepUntil = [this, self](std::int64_t untilUs) {
            if (!self) return;
            ActivityScope sleeping(this, CaptureActivity::SequenceSleeping);
            waitUntil(untilUs / 1000, false);
        };
        hooks.waitFrame = [this, self](DriverFrame& f, std::int64_t deadlineUs) {
            return self ? waitForFrame(f, deadlineUs / 1000) : FrameArrival::Stopped;
        };
        hooks.deliver = [this, self](const DriverFrame& f, DWORD elapsedMs) {
            if (!self) return;
            showFrame(f);
            deliver(streamCb_, f, elapsedMs);
        };
        hooks.stopRequested = [this, self] { return !self || stopRequested_ || closing(); };
        hooks.status = [this, self](int id, const QString& text) {
            if (self) reportStatus(id, text);
        };
        hooks.error = [this, self](int id, const QString& text) {
            if (self) reportError(id, text);
        };
        hooks.sourceFailed = [this, self] {
            if (self) driverFailed(driver_ ? driver_->lastError() : QString());
        };
        if (parms_.fCaptureAudio) {
            // Without a sound input the video is recorded alone, and the error callback says
            // so.
            AudioInput& input = service_.audioInput();
            QString why;
            if (input.start(audioFormat_, &why)) {
                hooks.audio = audioFormat_;
                hooks.takeAudio = [&input](std::vector<std::uint8_t>& out) { input.take(out); };
                hooks.stopAudio = [&input] { return input.stop(); };
            } else {
                reportError(IDS_CAP_WAVE_OPEN_ERROR,
                            tr("\"%1\": видео записано без звука (%2)")
                                .arg(QString::fromStdString(captureFile_), why));
            }
        }
        hooks.leadIn = leadIn_;
        SequenceRecorder recorder(std::move(hooks), aviSequenceFile(paletteForDepth(8)));
        res = recorder.run(parms_, captureFile_, driver_->format(), driver_->frameRate(),
                           compression_, lastSequence_);
        if (!self) return false;
        qApp->removeEventFilter(this);
        stopRequested_ = false;
        if (wasPreview && driver_ && !sourceFailed_ && !closing()) {
            previewTimer_.start(previewRateMs_);
        }
    }
    // A closing window is deleted from the event loop, not before this returns.
    if (self) emit capturingChanged(false);
    return res.ok;
}

bool CaptureWindow::setAudioFormat(const WAVEFORMATEX& format) {
    if (capturing() || !IsRecordablePcm(format)) return false;
    audioFormat_ = format;
    return true;
}

bool CaptureWindow::editCopy() {
    if (shown_.isNull()) return false;
    QGuiApplication::clipboard()->setImage(shown_.convertToFormat(QImage::Format_RGB32));
    return true;
}

}  // namespace tarnwick
