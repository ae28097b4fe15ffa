#include "monitor/mMonitor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "core/AppError.h"
#include "core/Rounding.h"
#include "monitor/ErrorText.h"
#include "platform/CommandGuard.h"
#include "platform/MessageBoxes.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"
#include "settings/MotionSettings.h"
#include "watch/ClipBox.h"

namespace tarnwick {

namespace {

constexpr int kPreviewRateMs = 40;
const char* const kMotionSource = "mMotion";
// The main window's property that holds a failure's caption (StatusProc leaves it).
const char* const kHeldCaptionProperty = "tarnwickHeldCaption";
// How often the detector's passes run while a message box waits for its click.
constexpr int kPumpMs = 20;

// The procedure's name heads the message as the program has it; the rest is the user's text.
std::string FormatError(const QString& second) {
    return "Get_VideoFormatFrameProperties:\r\n" + second.toStdString();
}

}  // namespace

// The main window sees every key before its children: an application-wide filter that takes
// the keys sent to the main window, to any widget inside it, or to a tool window it owns (a
// detector view), before they reach them.
class MonitorKeyFilter : public QObject {
public:
    MonitorKeyFilter(MotionMonitor& monitor, QWidget* mainWindow, MessageBoxes& messages)
        : monitor_(monitor), main_(mainWindow), messages_(messages) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || main_.isNull() || !watched->isWidgetType()) {
            return false;
        }
        const QWidget* top = static_cast<QWidget*>(watched)->window();
        const bool ours = top == main_ || (top->windowType() == Qt::Tool && top->parentWidget() &&
                                           top->parentWidget()->window() == main_);
        if (!ours) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            return false;
        }
        int code = 0;
        switch (key->key()) {
            case Qt::Key_Escape:
                code = 27;
                break;
            case Qt::Key_Space:
                code = 32;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                code = 13;
                break;
            default:
                return false;
        }
        // A key is a command as its menu item is: what fails in it (the views' positions that
        // cannot be stored) is shown, and no exception leaves the event loop.
        bool taken = true;
        RunCommand(messages_, [&] { taken = monitor_.KeyPress(code); });
        return taken;
    }

private:
    MotionMonitor& monitor_;
    QPointer<QWidget> main_;
    MessageBoxes& messages_;
};

std::int32_t MicroSecPerFrame(std::int16_t fps) {
    if (fps == 0) return 0;
    return static_cast<std::int32_t>(RoundHalfEven(1000000.0 / fps));
}

bool Get_VideoFormatFrameProperties(CapHwnd hwnd, BITMAPINFOHEADER& format) {
    if (capGetVideoFormatSize(hwnd) <= 0) {
        throw AppError(
            kErrNotConnected, kMotionSource,
            FormatError(QCoreApplication::translate(
                "tarnwick::MotionMonitor", "Video Driver is not connected to Capture window")));
    }
    if (capGetVideoFormat(hwnd, &format, 40) <= 0) {
        throw AppError(kErrFormatUnreadable, kMotionSource,
                       FormatError(QCoreApplication::translate(
                           "tarnwick::MotionMonitor", "Error retrieving Frame Bitmap Format")));
    }
    CheckVideoFormat(format);
    return true;
}

void CheckVideoFormat(const BITMAPINFOHEADER& format) {
    if (format.biBitCount >= 8 && format.biBitCount <= 32 && format.biPlanes == 1 &&
        format.biCompression == BI_RGB) {
        return;
    }
    throw AppError(kErrFormatUnsupported, kMotionSource,
                   "Get_VideoFormatFrameProperties:\r\n\r\n" +
                       QCoreApplication::translate(
                           "tarnwick::MotionMonitor",
                           "The mode of video driver output is not supported by Motion")
                           .toStdString() +
                       "\r\n"
                       "biPlanes=" +
                       std::to_string(format.biPlanes) +
                       "\r\n"
                       "biBitCount=" +
                       std::to_string(format.biBitCount) +
                       "\r\n"
                       "biCompression=" +
                       std::to_string(format.biCompression));
}

int StatusProc(CaptureWindow* hwnd, int nID, const QString& text) {
    if (nID == 0 || hwnd == nullptr) return 1;
    // The capture window's top-level window is the main window.
    QWidget* main = hwnd->window();
    // A failure's caption is held while its cause lasts.
    if (!main->property(kHeldCaptionProperty).toString().isEmpty()) return 1;
    main->setWindowTitle(nID == IDS_CAP_END ? kAppTitle : text);
    return 1;
}

int ErrorProc(CaptureWindow* /*hwnd*/, int /*nID*/, const QString& /*text*/) {
    return 1;
}

MotionMonitor::MotionMonitor(MonitorModule& state, MonitorServices services, MonitorWindow window,
                             MonitorViews views)
    : s_(state),
      services_(std::move(services)),
      window_(std::move(window)),
      views_(std::move(views)),
      step_(
          s_.Parameters,
          [this] {
              const ClipBox* box = Box();
              if (box == nullptr) return WatchRect{};
              return WatchRect{box->BoxLeft(), box->BoxTop(), box->BoxWidth(), box->BoxHeight()};
          },
          [this](int view) { return views_.IsShown && views_.IsShown(view); },
          [this] { return services_.clock ? services_.clock() : DateTime{0}; },
          [this] {
              if (services_.beep) services_.beep();
          }),
      activity_([this](const QString& held) { HoldCaption(held); }),
      format_([this](const BITMAPINFOHEADER& f) { RestartOnFormat(f); }),
      camera_(CameraSupervisor::Hooks{
          [this] { return Cap(); },
          window_.mainWindow,
          [this](const QString& state) {
              activity_.LogCamera(services_.clock ? services_.clock() : 0, state);
          },
          [this] { step_.SoundAlarm(); },
          [this] { return s_.RecordingRuns; },
      }) {
    step_.SetAfterDecision([this] {
        if (camera_.Watchdog().Enabled()) camera_.OnFrame(SamePictureAsBefore(step_.Engine()));
        if (activity_.AfterDecision(step_.Engine(), frame_, services_.clock ? services_.clock() : 0,
                                    s_.MonitorState == kMonitorRecording,
                                    s_.Parameters.DoCapture)) {
            capCaptureStop(Cap());
        }
        EndRecordingIfDue();
        if (window_.mainWindow != nullptr) window_.mainWindow->repaint();
    });
    step_.SetBeforeSwap([this] {
        if (views_.RefreshDetectorViews) views_.RefreshDetectorViews();
    });
    pump_.setInterval(kPumpMs);
    QObject::connect(&pump_, &QTimer::timeout, context_.get(), [this] { Pump(); });
    if (window_.mainWindow != nullptr && qApp != nullptr) {
        keys_ = std::make_unique<MonitorKeyFilter>(*this, window_.mainWindow, services_.messages);
        qApp->installEventFilter(keys_.get());
    }
}

MotionMonitor::~MotionMonitor() {
    if (keys_ && qApp != nullptr) qApp->removeEventFilter(keys_.get());
}

CapHwnd MotionMonitor::Cap() const {
    return window_.captureWindow ? window_.captureWindow() : nullptr;
}

ClipBox* MotionMonitor::Box() const {
    return window_.watchBox ? window_.watchBox() : nullptr;
}

void MotionMonitor::SetBox(bool enabled, std::uint32_t colour) {
    ClipBox* box = Box();
    if (box == nullptr) return;
    if (box->Enabled() != enabled) box->setEnabled(enabled);
    if (box->BoxColor() != colour) box->setBoxColor(colour);
}

void MotionMonitor::SetMonitorChecked(bool checked) {
    if (window_.mnuMonitor != nullptr) window_.mnuMonitor->setChecked(checked);
}

void MotionMonitor::ShowError(const QString& text, const QString& title) {
    services_.messages.show(text, title, MsgIcon::Critical, MsgButtons::Ok);
}

void MotionMonitor::ProcessMessagesOnce() {
    QCoreApplication::processEvents();
}

void MotionMonitor::WaitForEvents() {
    // A pass that grabbed no frame sleeps until the next event (a preview frame comes every
    // 40 ms), so that the loop never spins.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MotionMonitor::RestoreAndShowMainWindow(bool raise) {
    QWidget* main = window_.mainWindow;
    if (main == nullptr) return;
    // Above the others, but the keyboard focus stays where the user has it: keys typed into
    // another program must not reach the detector (space silences the alarm, ESC stops it).
    const bool quiet = main->testAttribute(Qt::WA_ShowWithoutActivating);
    main->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (main->isMinimized()) main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    main->show();
    if (raise) main->raise();
    main->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void MotionMonitor::SetMenusVisible(bool visible) {
    for (QMenu* menu : window_.topMenus) {
        if (menu != nullptr) menu->menuAction()->setVisible(visible);
    }
}

void MotionMonitor::SetActivityCaptureParms() {
    CAPTUREPARMS& p = s_.ActivityCaptureParms;
    CapHwnd cap = Cap();
    capCaptureGetSetup(cap, &p, sizeof p);
    p.dwRequestMicroSecPerFrame = static_cast<DWORD>(MicroSecPerFrame(s_.Parameters.FPS_Capture));
    p.fMakeUserHitOKToCapture = 0;
    p.wPercentDropForError = 100;
    p.fYield = 0;
    p.dwIndexSize = 34952;
    p.wChunkGranularity = 512;
    p.fUsingDOSMemory = 0;
    p.wNumVideoRequested = 1;
    p.fCaptureAudio = 0;
    p.wNumAudioRequested = 4;
    p.fAbortLeftMouse = 0;
    p.fAbortRightMouse = 0;
    p.fLimitEnabled = 0;
    p.wTimeLimit = 0;
    p.fMCIControl = 0;
    p.fStepCaptureAt2x = 0;
    p.wStepCaptureAverageFrames = 1;
    p.dwAudioBufferSize = 1;
    p.fDisableWriteCache = 1;
    p.AVStreamMaster = AVSTREAMMASTER_NONE;
    capCaptureSetSetup(cap, &p, sizeof p);
}

int MotionMonitor::FrameProc(CapHwnd /*hwnd*/, VIDEOHDR* frame) {
    s_.FrameProcBusy = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{s_.FrameProcBusy};
    // The routine reports nothing; no exception may reach the capture service.
    try {
        frame_ = frame;
        if (frame != nullptr && !format_.Changed()) {
            if (step_.Step(frame->lpData, frame->dwBytesUsed)) {
                ++s_.FramesProcessed;
            } else if (shortFrameBytes_ < 0) {
                // Reported by the monitor loop, never from inside the callback.
                shortFrameBytes_ = frame->lpData != nullptr ? frame->dwBytesUsed : 0;
            }
        }
        // A close or stop asked for ends the recording also when this frame was not looked at
        // (short frames, a format change): it must not wait for one that is.
        if (s_.MonitorState == kMonitorRecording && (s_.AppUnloadIsAsked || s_.StopIsAsked)) {
            capCaptureStop(Cap());
        }
        // While recording, the one point at which the user interface reacts.
        if (s_.MonitorState != kMonitorWatching) ProcessMessagesOnce();
    } catch (...) {
    }
    return 1;
}

void MotionMonitor::EndRecordingIfDue() {
    if (s_.MonitorState == kMonitorRecording &&
        (!step_.Engine().AttentionOn || s_.AppUnloadIsAsked)) {
        capCaptureStop(Cap());
    }
}

bool MotionMonitor::Set_MonitorState(std::int32_t next) {
    if (next == kMonitorStopped && (s_.RecordingRuns || switching_)) {
        // The recording ends only after the running callback returns, so a stop asked for now
        // cannot wait for it: the recording is told to end and the monitor loop switches to
        // state 0 once it has returned. A stop asked for while another switch is under way
        // (from its message passes) is taken up by that switch once its passes are done.
        if (s_.RecordingRuns) capCaptureStop(Cap());
        s_.StopIsAsked = true;
        return true;
    }
    // A switch under way ignores a second one: the passes of messages inside it would
    // otherwise start or record the detector again inside itself.
    if (switching_) return true;
    switching_ = true;
    struct Done {
        bool& switching;
        ~Done() { switching = false; }
    } done{switching_};
    const std::int32_t old = s_.MonitorState;
    if (old != next) {
        if (old == kMonitorStopped) LeaveStopped();
        if (old == kMonitorWatching) LeaveWatching();
        if (old == kMonitorRecording) LeaveRecording();
    }
    ProcessMessagesOnce();
    // A stop asked for during the passes above wins over the state this switch was for.
    if (s_.StopIsAsked && next != kMonitorStopped) next = kMonitorStopped;
    s_.MonitorState = next;
    if (next == kMonitorStopped) EnterStopped();
    if (next == kMonitorWatching) EnterWatching();
    if (next == kMonitorRecording) {
        switching_ = false;  // the recording runs inside this switch; a stop reaches it above
        EnterRecording();
    }
    ProcessMessagesOnce();
    return true;
}

// Leaving 0, the detector starts (with our own set-up between the watch area and the preview:
// the frame format, the format following, the activity recording and the camera supervision).
void MotionMonitor::LeaveStopped() {
    const MotionParameters& pars = s_.Parameters;
    shortFrameBytes_ = -1;
    shortFrameReported_ = false;
    stopReason_.clear();
    if (window_.mainWindow != nullptr) window_.mainWindow->setProperty(kHeldCaptionProperty, {});
    format_.Start(Cap());
    const BITMAPINFOHEADER& f = s_.VideoFormat;
    step_.SetFormat(
        VideoFrameFormat{f.biWidth, f.biHeight, static_cast<std::int16_t>(f.biBitCount)});
    // 1. - 2. SetWatchArea, and activity and alarm cleared.
    step_.Start();
    activity_.Start(
        s_.VideoFormat, pars.FPS_Capture,
        Cap() != nullptr && Cap()->driver() != nullptr ? Cap()->driver()->frameRate() : 0);
    raised_ = false;
    camera_.Start(activity_.Settings().CameraTimeoutSeconds, pars.DoSound);
    // 3.
    if (pars.CaptureRestorePreview) {
        capOverlay(Cap(), true);
        ProcessMessagesOnce();
    }
    // 4.
    capPreviewRate(Cap(), kPreviewRateMs);
    capPreview(Cap(), true);
    // 5.
    SetMenusVisible(false);
}

void MotionMonitor::LeaveWatching() {
    capSetCallbackOnFrame(Cap(), {});
}

// Leaving 2, the recording ends.
void MotionMonitor::LeaveRecording() {
    // 1. - 2.
    capCaptureStop(Cap());
    do {
        ProcessMessagesOnce();
        s_.CaptureStatus = CAPSTATUS{};
        s_.CaptureStatusOk = capGetStatus(Cap(), &s_.CaptureStatus, sizeof s_.CaptureStatus);
    } while (s_.CaptureStatusOk && s_.CaptureStatus.fCapturingNow != 0);
    // 3.
    capSetCallbackOnVideoStream(Cap(), {});
    // 4.
    if (!s_.CaptureStatusOk) {
        ShowError(QCoreApplication::translate(
                      "tarnwick::MotionMonitor",
                      "Ошибка вызова capGetStatus при ожидании завершения Capture"),
                  kAppTitle);
    }
    // 5.
    if (s_.Parameters.CaptureRestorePreview) {
        capOverlay(Cap(), true);
        ProcessMessagesOnce();
    }
    // 6.
    capPreviewRate(Cap(), kPreviewRateMs);
    capPreview(Cap(), true);
    ProcessMessagesOnce();
    // 7. No frame callback is installed now: these only refresh the picture.
    capGrabFrameNoStop(Cap());
    capGrabFrameNoStop(Cap());
}

void MotionMonitor::EnterStopped() {
    s_.StopIsAsked = false;
    // The capture's status shows in the caption again; a failure's caption stays until then.
    if (window_.mainWindow != nullptr) window_.mainWindow->setProperty(kHeldCaptionProperty, {});
    format_.Stop();
    camera_.Stop();
    SetBox(true, kBoxRed);
    activity_.Stop();
    step_.Alarm.SoundOn = false;
    ShowStopped();
    SetMonitorChecked(false);
    SetMenusVisible(true);
}

void MotionMonitor::EnterWatching() {
    SetBox(false, kBoxYellow);
    capSetCallbackOnFrame(
        Cap(), [this](CaptureWindow* hwnd, VIDEOHDR* frame) { return FrameProc(hwnd, frame); });
}

void MotionMonitor::EnterRecording() {
    SetBox(false, kBoxGreen);
    capSetCallbackOnVideoStream(
        Cap(), [this](CaptureWindow* hwnd, VIDEOHDR* frame) { return FrameProc(hwnd, frame); });
    StartRecording();
}

void MotionMonitor::ShowStopped() {
    // A close that no person asked for (a signal, the session's end) waits for no click.
    if (unattended_) return;
    QString text =
        QCoreApplication::translate("tarnwick::MotionMonitor", "Датчик движения остановлен");
    if (!stopReason_.isEmpty()) text += QStringLiteral("\r\n") + stopReason_;
    stopReason_.clear();
    services_.messages.show(text, kAppTitle, MsgIcon::Warning, MsgButtons::Ok);
}

void MotionMonitor::Abandon() {
    // Whatever part of the start or of the run was done is undone: no callback stays
    // installed, the menus come back and the box can be moved again. The reason is shown by
    // the caller (the start command's box), so this stop shows none of its own.
    try {
        capSetCallbackOnFrame(Cap(), {});
        capSetCallbackOnVideoStream(Cap(), {});
    } catch (...) {
    }
    switching_ = false;
    s_.MonitorState = kMonitorStopped;
    s_.StopIsAsked = false;
    format_.Stop();
    camera_.Stop();
    SetBox(true, kBoxRed);
    try {
        activity_.Stop();
    } catch (...) {
    }
    step_.Alarm.SoundOn = false;
    SetMonitorChecked(false);
    SetMenusVisible(true);
}

void MotionMonitor::StartRecording() {
    const bool recorded = activity_.Record(
        Cap(), s_.FilePerActivity, services_.clock ? services_.clock() : 0, [this] {
            // The capture's own report of a failure (the file, the disk) for the reason; the
            // window's error callback is the main window's again afterwards.
            QString error;
            capSetCallbackOnError(Cap(), [&error](CaptureWindow*, int id, const QString& text) {
                if (id != 0 && error.isEmpty()) error = text;
                return 1;
            });
            s_.RecordingRuns = true;
            const bool ok = capCaptureSequence(Cap());
            s_.RecordingRuns = false;
            capSetCallbackOnError(Cap(), ErrorProc);
            return ok ? QString() : error;
        });
    // The monitor loop finds no recording running: a failure stops the detector with its
    // reason; a disk short of its floor lets it watch on.
    const QString failure = activity_.TakeFailure();
    if (!failure.isEmpty()) stopReason_ = failure;
    (void)recorded;
}

void MotionMonitor::Monitor_Loop() {
    while (LoopPass(true)) {
    }
}

bool MotionMonitor::LoopPass(bool mayWait) {
    if (s_.StopIsAsked && !s_.RecordingRuns) {
        s_.StopIsAsked = false;
        if (s_.MonitorState != kMonitorStopped) Set_MonitorState(kMonitorStopped);
    }
    if (format_.Changed() && s_.MonitorState == kMonitorWatching) FollowVideoFormat();
    ReportShortFrame();
    if (s_.MonitorState == kMonitorStopped || s_.AppUnloadIsAsked) {
        // A pass run from inside a message box leaves the close to the loop itself.
        if (!mayWait) return false;
        if (s_.AppUnloadIsAsked) {
            queuedBoxes_.clear();
            if (window_.mainWindow != nullptr) window_.mainWindow->close();
        } else {
            // Told in the run's last passes: shown now that there is nothing left to hold.
            ShowQueuedBoxes();
        }
        return false;
    }
    bool grabbed = false;
    if (s_.MonitorState == kMonitorWatching) {
        if (step_.Engine().AttentionOn) {
            RestoreAndShowMainWindow(!raised_);
            raised_ = true;
            // A lost camera is not recorded: its activity is the one it had when it fell
            // silent, and the recording would only wait for frames.
            if (s_.Parameters.DoCapture && !activity_.RecordingRefused() &&
                camera_.Health() != CameraHealth::Lost) {
                Set_MonitorState(kMonitorRecording);
            } else {
                SetBox(false, kBoxBlue);
            }
        } else {
            raised_ = false;
            SetBox(false, kBoxYellow);
            grabbed = capGrabFrameNoStop(Cap());
        }
    } else if (s_.MonitorState == kMonitorRecording) {
        if (step_.Engine().AttentionOn) {
            s_.CaptureStatus = CAPSTATUS{};
            s_.CaptureStatusOk = capGetStatus(Cap(), &s_.CaptureStatus, sizeof s_.CaptureStatus);
            if (!s_.CaptureStatusOk || s_.CaptureStatus.fCapturingNow == 0) {
                // Ended for want of disk space, or because the camera stopped while the
                // watchdog looks after it: the detector watches on. A failure of the recording
                // stops it with its reason.
                const bool watchOn =
                    stopReason_.isEmpty() && (activity_.RecordingRefused() || SourceStalled());
                Set_MonitorState(watchOn ? kMonitorWatching : kMonitorStopped);
            }
        } else {
            Set_MonitorState(kMonitorWatching);
        }
    }
    if (s_.MonitorState != kMonitorStopped) {
        camera_.Watch(s_.MonitorState == kMonitorWatching);
        ShowHeldCaption();
        const QString box = activity_.TakeBoxText();
        if (!box.isEmpty()) QueueBox(box, MsgIcon::Warning, kAppTitle);
    }
    if (!mayWait) return true;
    ShowQueuedBoxes();
    if (s_.MonitorState == kMonitorWatching && !grabbed) {
        WaitForEvents();
    } else {
        ProcessMessagesOnce();
    }
    return true;
}

void MotionMonitor::QueueBox(const QString& text, MsgIcon icon, const QString& title) {
    queuedBoxes_.push_back(QueuedBox{text, icon, title});
}

void MotionMonitor::ShowQueuedBoxes() {
    // Only the loop's own pass gets here: a box opened from any other pass of messages (a
    // switch of state, a recording, a grab waiting for its frame) would hold that one until its
    // click. While it waits, the pump runs the passes, so that the detector records and
    // watches on; what those passes tell is shown once this box has returned.
    while (!queuedBoxes_.empty() && !unattended_) {
        const QueuedBox box = queuedBoxes_.front();
        queuedBoxes_.pop_front();
        ++boxesOpen_;
        pump_.start();
        services_.messages.show(box.text, box.title, box.icon, MsgButtons::Ok);
        if (--boxesOpen_ == 0) pump_.stop();
    }
    queuedBoxes_.clear();
}

void MotionMonitor::Pump() {
    if (pumping_ || s_.RecordingRuns || switching_ || starting_ ||
        s_.MonitorState == kMonitorStopped) {
        return;
    }
    pumping_ = true;
    struct Done {
        bool& pumping;
        ~Done() { pumping = false; }
    } done{pumping_};
    try {
        LoopPass(false);
    } catch (...) {
        // The loop's own pass meets the same failure and ends the run with it.
    }
}

void MotionMonitor::HoldCaption(const QString& held) {
    QWidget* main = window_.mainWindow;
    if (main == nullptr) return;
    main->setProperty(kHeldCaptionProperty, held);
    main->setWindowTitle(held.isEmpty() ? kAppTitle : kAppTitle + QStringLiteral(": ") + held);
}

void MotionMonitor::ShowHeldCaption() {
    QWidget* main = window_.mainWindow;
    const QString& held = activity_.HeldCaption();
    // A camera lost or frozen has the caption while it lasts.
    if (main == nullptr || held.isEmpty() || camera_.Health() != CameraHealth::Delivering) return;
    // A start cleared the property; the status captions leave the caption alone again.
    if (main->property(kHeldCaptionProperty).toString() != held) {
        main->setProperty(kHeldCaptionProperty, held);
    }
    const QString title = kAppTitle + QStringLiteral(": ") + held;
    if (main->windowTitle() != title) main->setWindowTitle(title);
}

void MotionMonitor::ReportShortFrame() {
    if (shortFrameReported_ || shortFrameBytes_ < 0 || s_.MonitorState == kMonitorStopped) return;
    shortFrameReported_ = true;
    const VideoFrameFormat& f = step_.Format();
    // The detector goes on with the whole frames; the message comes once per run.
    QueueBox(QCoreApplication::translate(
                 "tarnwick::MotionMonitor",
                 "Драйвер захвата прислал кадр в %1 байт, а формату видео (%2x%3, %4 бит) нужно "
                 "%5 байт.\r\nТакие кадры пропускаются.")
                 .arg(shortFrameBytes_)
                 .arg(f.biWidth)
                 .arg(std::abs(f.biHeight))
                 .arg(f.biBitCount)
                 .arg(step_.FrameBytes()),
             MsgIcon::Critical, QString::fromLatin1(kMotionSource));
}

bool MotionMonitor::SourceStalled() const {
    // What the camera's state says, not how long ago its last frame came: the time a message
    // box stayed open must not decide.
    if (!camera_.Watchdog().Enabled()) return false;
    const CapHwnd cap = Cap();
    return camera_.Health() != CameraHealth::Delivering ||
           (cap != nullptr && !cap->noPictureReason().isEmpty());
}

void MotionMonitor::mnuMonitor_Click() {
    // A start under way (its dialog, its switch to state 1) ignores a second one: ENTER keys
    // queued meanwhile would otherwise start the detector inside itself.
    if (starting_) return;
    try {
        if (window_.mnuMonitor != nullptr && window_.mnuMonitor->isChecked()) {
            Set_MonitorState(kMonitorStopped);
            // A stop put off until the recording has returned keeps the item checked until then.
            if (!s_.StopIsAsked) SetMonitorChecked(false);
            return;
        }
        // A run stopped while a box of its own was open: its loop waits below the box until it
        // returns. A start now would run inside the box, which could not return before it ends.
        if (loopDepth_ > 0) return;
        s_.StopIsAsked = false;
        starting_ = true;
        struct Started {
            bool& starting;
            ~Started() { starting = false; }
        } started{starting_};
        Get_VideoFormatFrameProperties(Cap(), s_.VideoFormat);
        const bool ok = services_.showParameters && services_.showParameters();
        if (window_.mainWindow != nullptr) window_.mainWindow->repaint();
        if (!ok) return;
        SetMonitorChecked(true);
        LoadMonitorSettings(services_.settings, services_.locale, s_.Parameters);
        activity_.Load(services_.settings, services_.locale);
        s_.FilePerActivity = SecondOptionFromText(services_.settings.GetSetting(
            kAppTitle, kMotionSection, QStringLiteral("CaptureType"), QStringLiteral("0")));
        SetActivityCaptureParms();
        if (views_.SaveDetectorViewPositions) views_.SaveDetectorViewPositions();
        if (views_.ResizeDetectorViews) views_.ResizeDetectorViews();
        Set_MonitorState(kMonitorWatching);
        starting_ = false;
        ++loopDepth_;
        maxLoopDepth_ = std::max(maxLoopDepth_, loopDepth_);
        struct Level {
            int& depth;
            ~Level() { --depth; }
        } level{loopDepth_};
        Monitor_Loop();
    } catch (const AppError& e) {
        Abandon();
        ShowError(ShownDescription(e), QString::fromStdString(e.source()));
    } catch (const std::exception& e) {
        Abandon();
        ShowError(QString::fromUtf8(e.what()), kAppTitle);
    }
}

void MotionMonitor::FollowVideoFormat() {
    try {
        format_.Follow(Cap(), s_.VideoFormat);
    } catch (const AppError& e) {
        // Frames stay unread while the reason is shown and the detector stops.
        ShowError(ShownDescription(e), QString::fromStdString(e.source()));
        Set_MonitorState(kMonitorStopped);
    }
}

void MotionMonitor::RestartOnFormat(const BITMAPINFOHEADER& f) {
    step_.SetFormat(
        VideoFrameFormat{f.biWidth, f.biHeight, static_cast<std::int16_t>(f.biBitCount)});
    // SetWatchArea on the box as it is now, and activity and alarm cleared.
    step_.Start();
    activity_.Stop();
    activity_.Start(
        f, s_.Parameters.FPS_Capture,
        Cap() != nullptr && Cap()->driver() != nullptr ? Cap()->driver()->frameRate() : 0);
    if (views_.ResizeDetectorViews) views_.ResizeDetectorViews();
}

void MotionMonitor::StopDetector() {
    if (s_.MonitorState != kMonitorStopped) Set_MonitorState(kMonitorStopped);
}

bool MotionMonitor::KeyPress(int key) {
    switch (key) {
        case 27:
            // ESC during a start (its passes of messages) stops what is being started.
            if (starting_ && s_.MonitorState == kMonitorStopped) {
                s_.StopIsAsked = true;
                return true;
            }
            if (s_.MonitorState == kMonitorWatching) {
                Set_MonitorState(kMonitorStopped);
                return true;
            }
            if (s_.MonitorState == kMonitorStopped) {
                if (views_.ShowHideCommand) views_.ShowHideCommand();
                return true;
            }
            return false;
        case 32:
            step_.Alarm.SoundOn = false;
            return true;
        case 13:
            if (s_.MonitorState == kMonitorStopped) {
                mnuMonitor_Click();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace tarnwick
