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
#include <QSlider>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <chrono>
#include <cstring>
#include <numeric>

#include "core/AppError.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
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
    : settings_(settings), boxes_(boxes), drivers_(std::move(drivers)) {}

CaptureService::CaptureService(SettingsStore* settings, MessageBoxes* boxes)
    : CaptureService(settings, boxes, systemCaptureDrivers(settings)) {}

void CaptureService::setDrivers(std::vector<DriverEntry> drivers) {
    drivers_ = std::move(drivers);
}

// ---- window ----

CaptureWindow::CaptureWindow(CaptureService& service, QWidget* parent)
    : QWidget(parent), service_(service) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    previewTimer_.setTimerType(Qt::CoarseTimer);
    connect(&previewTimer_, &QTimer::timeout, this, &CaptureWindow::previewTick);
    waitTimer_.setSingleShot(true);
    waitTimer_.setTimerType(Qt::PreciseTimer);
    connect(&waitTimer_, &QTimer::timeout, this, [this] {
        if (waitLoop_ != nullptr) waitLoop_->quit();
    });
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
        connect(wakeNotifier_, &QSocketNotifier::activated, this, &CaptureWindow::wakeFromDriver);
    }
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
    stopRequested_ = true;
    if (waitLoop_ != nullptr) waitLoop_->quit();
    stopDriverQuietly();
    delete wakeNotifier_;
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void CaptureWindow::wakeFromDriver() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
    frameReadySignal();
}

void CaptureWindow::stopDriverQuietly() {
    previewTimer_.stop();
    previewWake_ = false;
    if (driver_) {
        driver_->setFrameReadyNotifier({});
        driver_->close();
        driver_.reset();
    }
    driverIndex_ = -1;
}

bool CaptureWindow::driverConnect(int index) {
    if (capturing_ || inCallback_) return false;
    const auto& list = service_.drivers();
    if (index < 0 || index >= CaptureService::kMaxDrivers ||
        index >= static_cast<int>(list.size()) || !list[index].create) {
        return false;
    }
    std::unique_ptr<CaptureDriver> drv;
    try {
        drv = list[index].create();
        if (!drv) return false;
        drv->open();
        drv->setPacing(Pacing::RealTime);
    } catch (const AppError&) {
        lastError_ = IDS_CAP_VIDEO_OPEN_ERROR;
        return false;
    }
    const bool wasPreview = preview_;
    stopDriverQuietly();
    driver_ = std::move(drv);
    driverIndex_ = index;
    sourceFailed_ = false;
    driver_->setFrameReadyNotifier([this] {
        if ((wantFrameWake_.load() || previewWake_.load()) && wakeFd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
        }
    });
    driver_->start();
    streamStartMs_ = nowMs();
    if (wasPreview) {
        previewWake_ = true;
        previewTimer_.start(previewRateMs_);
    }
    return true;
}

bool CaptureWindow::driverDisconnect() {
    if (!driver_ || capturing_ || inCallback_) return false;
    stopDriverQuietly();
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
    if (on) {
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
    s.fCapturingNow = capturing_ ? 1 : 0;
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
    if (!driver_ || capturing_ || inCallback_) return false;
    if (h.biPlanes != 1 || h.biCompression != BI_RGB || h.biHeight <= 0 || h.biWidth <= 0 ||
        !DibFormat::validBitCount(h.biBitCount)) {
        return false;
    }
    const bool ok = driver_->setFormat(DibFormat{h.biWidth, h.biHeight, h.biBitCount});
    if (ok) {
        sourceFailed_ = false;
        streamStartMs_ = nowMs();
    }
    return ok;
}

void CaptureWindow::showFrame(const DriverFrame& frame) {
    const DibFormat f = driver_->format();
    const QImage::Format qf = displayFormat(f.bitCount);
    if (shown_.width() != f.width || shown_.height() != f.height || shown_.format() != qf) {
        shown_ = QImage(f.width, f.height, qf);
    }
    // Kept in the window system's own 32-bit layout where possible, so painting is a plain copy.
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* s = f.topRow(frame.data, y);
        if (f.bitCount == 24) {
            auto* d = reinterpret_cast<std::uint32_t*>(shown_.scanLine(y));
            for (int x = 0; x < f.width; ++x, s += 3) {
                d[x] = 0xff000000u | std::uint32_t{s[2]} << 16 | std::uint32_t{s[1]} << 8 | s[0];
            }
        } else if (f.bitCount == 32) {
            auto* d = reinterpret_cast<std::uint32_t*>(shown_.scanLine(y));
            std::memcpy(d, s, static_cast<std::size_t>(f.width) * 4);
            for (int x = 0; x < f.width; ++x) d[x] |= 0xff000000u;
        } else {
            std::memcpy(shown_.scanLine(y), s,
                        static_cast<std::size_t>(f.width) * (f.bitCount / 8));
        }
    }
    update(QRect(0, 0, f.width, f.height));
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

void CaptureWindow::deliver(std::shared_ptr<const CapVideoCallback> cb, const DriverFrame& frame,
                            std::uint32_t timeMs) {
    if (!cb) return;
    hdr_ = VIDEOHDR{};
    hdr_.lpData = const_cast<BYTE*>(frame.data);
    hdr_.dwBufferLength = frame.bytes;
    hdr_.dwBytesUsed = frame.bytes;
    hdr_.dwTimeCaptured = timeMs;
    hdr_.dwFlags = VHDR_DONE | VHDR_KEYFRAME;
    // `cb` holds the callback alive even if it replaces itself.
    inCallback_ = true;
    (*cb)(this, &hdr_);
    inCallback_ = false;
}

void CaptureWindow::reportStatus(int id, const QString& text) {
    if (const auto call = statusCb_) (*call)(this, id, text);
}

void CaptureWindow::reportError(int id, const QString& text) {
    lastError_ = static_cast<DWORD>(id);
    if (const auto call = errorCb_) (*call)(this, id, text);
}

void CaptureWindow::driverFailed(const QString& reason) {
    if (sourceFailed_) return;
    sourceFailed_ = true;
    previewTimer_.stop();
    reportError(IDS_CAP_SOURCE_LOST,
                reason.isEmpty() ? QStringLiteral("The video source failed") : reason);
}

void CaptureWindow::previewTick() {
    // Never take a frame while a callback still holds the previous one, nor during a sequence.
    if (!driver_ || inCallback_ || capturing_ || sourceFailed_) return;
    DriverFrame f;
    const FrameWait r = driver_->nextFrame(f, std::chrono::milliseconds(0));
    if (r == FrameWait::Frame) {
        lastPreviewMs_ = nowMs();
        showFrame(f);
        deliver(frameCb_, f, static_cast<std::uint32_t>(lastPreviewMs_ - streamStartMs_));
    } else if (r == FrameWait::Failed || r == FrameWait::EndOfStream) {
        driverFailed(driver_->lastError());
    }
}

bool CaptureWindow::grabFrameNoStop() {
    if (!driver_ || inCallback_ || capturing_ || sourceFailed_) return false;
    DriverFrame f;
    const FrameWait r = driver_->nextFrame(f, std::chrono::milliseconds(2000));
    if (r == FrameWait::Frame) {
        showFrame(f);
        deliver(frameCb_, f, static_cast<std::uint32_t>(nowMs() - streamStartMs_));
        return true;
    }
    if (r == FrameWait::Timeout) {
        lastError_ = IDS_CAP_NO_FRAME_CAP_ERROR;
        return false;
    }
    driverFailed(driver_->lastError());
    return false;
}

bool CaptureWindow::grabFrame() {
    if (!driver_) return false;
    setPreview(false);
    return grabFrameNoStop();
}

bool CaptureWindow::setCaptureSetup(const CAPTUREPARMS& parms) {
    if (capturing_) return false;
    parms_ = parms;
    return true;
}

bool CaptureWindow::setCaptureFile(const std::string& path) {
    if (path.empty() || capturing_) return false;
    captureFile_ = path;
    return true;
}

bool CaptureWindow::captureStop() {
    if (!capturing_) return false;
    stopRequested_ = true;
    if (waitLoop_ != nullptr && !inCallback_) waitLoop_->quit();
    return true;
}

bool CaptureWindow::captureAbort() {
    return captureStop();
}

void CaptureWindow::frameReadySignal() {
    if (waitLoop_ != nullptr && wantFrameWake_.load()) {
        waitLoop_->quit();
        return;
    }
    // A new frame during preview is shown at once unless the last one is too recent; the
    // timer then takes it at its next tick.
    if (preview_ && nowMs() - lastPreviewMs_ >= previewRateMs_ * 3 / 4) previewTick();
}

bool CaptureWindow::eventFilter(QObject* watched, QEvent* event) {
    if (capturing_) {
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
    const QString text = QStringLiteral("Select OK to start capture of video sequence\nto %1.")
                             .arg(QString::fromStdString(captureFile_));
    const QString title = QStringLiteral("Capture");
    if (MessageBoxes* boxes = service_.messageBoxes()) {
        return boxes->show(text, title, MsgIcon::Information, MsgButtons::OkCancel) ==
               MsgAnswer::Ok;
    }
    return QMessageBox::information(window(), title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool CaptureWindow::captureSequence() {
    if (!driver_ || capturing_ || inCallback_) return false;
    if (parms_.fYield) {
        // Runs from the event loop; the caller goes on.
        QMetaObject::invokeMethod(
            this, [this] { sequenceBody(); }, Qt::QueuedConnection);
        return true;
    }
    return sequenceBody();
}

// Waits, processing events, until `deadline` (ms on the steady clock), a stop, or (when
// `wakeOnFrame`) a new frame of the driver.
void CaptureWindow::waitUntil(std::int64_t deadline, bool wakeOnFrame) {
    const std::int64_t left = deadline - nowMs();
    if (left <= 0 || stopRequested_) return;
    QEventLoop loop;
    waitLoop_ = &loop;
    wantFrameWake_ = wakeOnFrame;
    waitTimer_.start(static_cast<int>(left));
    loop.exec();
    waitTimer_.stop();
    wantFrameWake_ = false;
    waitLoop_ = nullptr;
}

bool CaptureWindow::sequenceBody() {
    if (!driver_ || capturing_ || inCallback_) return false;
    if (sourceFailed_) {
        reportError(IDS_CAP_SOURCE_LOST, driver_->lastError());
        return false;
    }
    if (parms_.fMakeUserHitOKToCapture && !askToStart()) return false;

    const DibFormat format = driver_->format();
    const std::int64_t periodUs = parms_.dwRequestMicroSecPerFrame;
    int fpsNum = 0;
    int fpsDen = 1;
    if (periodUs > 0) {
        const std::int64_t g = std::gcd<std::int64_t>(1000000, periodUs);
        fpsNum = static_cast<int>(1000000 / g);
        fpsDen = static_cast<int>(periodUs / g);
    } else {
        const double rate = driver_->frameRate() > 0 ? driver_->frameRate() : 25.0;
        fpsNum = static_cast<int>(std::lround(rate * 1000));
        fpsDen = 1000;
        const int g = std::gcd(fpsNum, fpsDen);
        fpsNum /= g;
        fpsDen /= g;
    }
    const QString fileName = QString::fromStdString(captureFile_);
    AviWriter writer;
    try {
        writer.open(captureFile_, format, fpsNum, fpsDen, compression_);
    } catch (const AppError& e) {
        reportError(e.number(), QString::fromStdString(e.description()));
        return false;
    }

    capturing_ = true;
    stopRequested_ = false;
    lastSequence_ = CAPSTATUS{};
    qApp->installEventFilter(this);
    const bool wasPreview = previewTimer_.isActive();
    previewTimer_.stop();
    reportStatus(IDS_CAP_BEGIN, QStringLiteral("Capture Start"));

    bool ok = true;
    const std::int64_t startMs = nowMs();
    const auto startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
            .count();
    std::uint64_t ticks = 0;
    DWORD frames = 0;
    DWORD dropped = 0;
    // Frames older than the start are not part of the sequence.
    {
        DriverFrame stale;
        driver_->nextFrame(stale, std::chrono::milliseconds(0));
    }
    auto elapsedMs = [&] { return static_cast<DWORD>(nowMs() - startMs); };
    while (!stopRequested_) {
        if (parms_.fLimitEnabled && elapsedMs() >= parms_.wTimeLimit * 1000ull) break;
        if (parms_.dwIndexSize > 0 && frames >= parms_.dwIndexSize) break;
        std::int64_t nextDueMs = 0;
        if (periodUs > 0) {
            const std::int64_t dueUs = startUs + static_cast<std::int64_t>(ticks) * periodUs;
            // A frame due at or after the time limit is not part of the sequence.
            if (parms_.fLimitEnabled &&
                dueUs - startUs >= static_cast<std::int64_t>(parms_.wTimeLimit) * 1000000) {
                break;
            }
            waitUntil(dueUs / 1000, false);
            if (stopRequested_) break;
            nextDueMs = (dueUs + periodUs) / 1000;
        }
        DriverFrame f;
        FrameWait r = driver_->nextFrame(f, std::chrono::milliseconds(0));
        if (r == FrameWait::Timeout) {
            const std::int64_t limit = periodUs > 0 ? nextDueMs : nowMs() + 2000;
            waitUntil(limit, true);
            if (stopRequested_) break;
            r = driver_->nextFrame(f, std::chrono::milliseconds(0));
        }
        if (r == FrameWait::Timeout) {
            if (periodUs > 0) {
                ++dropped;
                ++ticks;
                continue;
            }
            reportError(IDS_CAP_NO_FRAME_CAP_ERROR,
                        QStringLiteral("No frames captured from the video source"));
            ok = false;
            break;
        }
        if (r != FrameWait::Frame) {
            driverFailed(driver_->lastError());
            ok = false;
            break;
        }
        try {
            writer.write(f.data);
        } catch (const AppError& e) {
            reportError(e.number(), QString::fromStdString(e.description()));
            ok = false;
            break;
        }
        ++frames;
        ++ticks;
        lastSequence_.dwCurrentVideoFrame = frames;
        lastSequence_.dwCurrentVideoFramesDropped = dropped;
        lastSequence_.dwCurrentTimeElapsedMS = elapsedMs();
        showFrame(f);
        deliver(streamCb_, f, lastSequence_.dwCurrentTimeElapsedMS);
        reportStatus(IDS_CAP_STAT_VIDEOCURRENT,
                     QStringLiteral("Captured %1 frames (%2 dropped) %3 sec.")
                         .arg(frames)
                         .arg(dropped)
                         .arg(lastSequence_.dwCurrentTimeElapsedMS / 1000.0, 0, 'f', 3));
        if (periodUs > 0) {
            // Ticks that have passed while this frame was handled are dropped frames.
            const auto nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                   Clock::now().time_since_epoch())
                                   .count();
            const auto due = static_cast<std::uint64_t>((nowUs - startUs) / periodUs);
            if (due > ticks) {
                dropped += static_cast<DWORD>(due - ticks);
                ticks = due;
            }
        }
    }
    const std::string closeError = writer.close();
    if (!closeError.empty()) {
        reportError(IDS_CAP_FILE_WRITE_ERROR, QString::fromStdString(closeError));
        ok = false;
    }
    qApp->removeEventFilter(this);
    lastSequence_.dwCurrentVideoFrame = frames;
    lastSequence_.dwCurrentVideoFramesDropped = dropped;
    lastSequence_.dwCurrentTimeElapsedMS = elapsedMs();
    capturing_ = false;
    stopRequested_ = false;
    const DWORD total = frames + dropped;
    if (ok && total > 0 && parms_.wPercentDropForError < 100 &&
        dropped * 100 > parms_.wPercentDropForError * total) {
        reportError(IDS_CAP_RECORDING_ERROR,
                    QStringLiteral("%1 of %2 frames (%3%) were dropped while capturing to %4.")
                        .arg(dropped)
                        .arg(total)
                        .arg(dropped * 100.0 / total, 0, 'f', 1)
                        .arg(fileName));
    }
    reportStatus(IDS_CAP_STAT_VIDEOONLY,
                 QStringLiteral("Captured %1 frames (%2 dropped) %3 sec. to %4")
                     .arg(frames)
                     .arg(dropped)
                     .arg(lastSequence_.dwCurrentTimeElapsedMS / 1000.0, 0, 'f', 3)
                     .arg(fileName));
    reportStatus(IDS_CAP_END, QStringLiteral("Capture End"));
    if (wasPreview && driver_) previewTimer_.start(previewRateMs_);
    return ok;
}

// ---- dialogs ----

bool CaptureWindow::dialogVideoFormat() {
    if (!driver_ || capturing_) return false;
    const DibFormat cur = driver_->format();
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Video Format"));
    auto* form = new QFormLayout(&dlg);
    auto* sizes = new QComboBox(&dlg);
    std::vector<FrameSize> offered = driver_->frameSizes();
    if (std::find(offered.begin(), offered.end(), FrameSize{cur.width, cur.height}) ==
        offered.end()) {
        offered.push_back({cur.width, cur.height});
    }
    for (const FrameSize& s : offered) {
        sizes->addItem(QStringLiteral("%1 x %2").arg(s.width).arg(s.height));
        if (s.width == cur.width && s.height == cur.height)
            sizes->setCurrentIndex(sizes->count() - 1);
    }
    auto* depth = new QComboBox(&dlg);
    const int depths[] = {8, 16, 24, 32};
    const char* names[] = {"8 bits (grey)", "16 bits (RGB555)", "24 bits (RGB)", "32 bits (RGB)"};
    for (int i = 0; i < 4; ++i) {
        depth->addItem(QString::fromLatin1(names[i]), depths[i]);
        if (depths[i] == cur.bitCount) depth->setCurrentIndex(i);
    }
    form->addRow(QStringLiteral("Image size"), sizes);
    form->addRow(QStringLiteral("Pixel depth"), depth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted || !driver_) return false;
    const FrameSize s = offered[static_cast<std::size_t>(sizes->currentIndex())];
    return setVideoFormat(DibFormat{s.width, s.height, depth->currentData().toInt()}.header());
}

bool CaptureWindow::dialogVideoSource() {
    if (!driver_ || capturing_ || !driver_->hasSourceDialog()) return false;
    const bool ok = driver_->sourceDialog(window());
    if (ok) {
        sourceFailed_ = false;
        if (!driver_->isStarted()) driver_->start();
    }
    return ok;
}

bool CaptureWindow::dialogVideoDisplay() {
    if (!driver_ || !driver_->hasDisplayDialog()) return false;
    return driver_->displayDialog(window());
}

bool CaptureWindow::dialogVideoCompression() {
    if (!driver_ || capturing_) return false;
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Video Compression"));
    auto* form = new QFormLayout(&dlg);
    auto* codec = new QComboBox(&dlg);
    const std::vector<AviEncoderChoice> choices = aviEncoderChoices();
    for (const AviEncoderChoice& c : choices) {
        codec->addItem(QString::fromStdString(c.title), QString::fromStdString(c.encoder));
        if (c.encoder == compression_.encoder) codec->setCurrentIndex(codec->count() - 1);
    }
    auto* quality = new QSlider(Qt::Horizontal, &dlg);
    quality->setRange(1, 100);
    quality->setValue(compression_.quality);
    auto* qualityText = new QLabel(QString::number(compression_.quality), &dlg);
    connect(quality, &QSlider::valueChanged, qualityText,
            [qualityText](int v) { qualityText->setNum(v); });
    auto enableQuality = [codec, quality] { quality->setEnabled(codec->currentIndex() != 0); };
    connect(codec, &QComboBox::currentIndexChanged, &dlg, enableQuality);
    enableQuality();
    form->addRow(QStringLiteral("Compressor"), codec);
    form->addRow(QStringLiteral("Compression quality"), quality);
    form->addRow(QString(), qualityText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    compression_.encoder = codec->currentData().toString().toStdString();
    compression_.quality = quality->value();
    if (SettingsStore* st = service_.settings()) {
        st->SaveSetting(kAppTitle, kCompressionSection, QStringLiteral("encoder"),
                        QString::fromStdString(compression_.encoder));
        st->SaveSetting(kAppTitle, kCompressionSection, QStringLiteral("quality"),
                        QString::number(compression_.quality));
    }
    return true;
}

bool CaptureWindow::editCopy() {
    if (shown_.isNull()) return false;
    QGuiApplication::clipboard()->setImage(shown_.convertToFormat(QImage::Format_RGB32));
    return true;
}

}  // namespace tarnwick
