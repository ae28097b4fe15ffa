// The motion monitor: the frame callback, the alarm, the three run states and the switch between
// them, the monitor loop, the start command, the keys, the video format check and the capture
// parameters of an activity recording. Camera supervision, activity recording and format
// following are rooms of their own that MotionMonitor calls at a few points of a run. Its state
// is one object (MonitorModule) created by the program; the operations (MotionMonitor) are made
// by the main window, which hands them what they need of it (its widget, the capture window, the
// watch box, its menus, the views and the parameters dialog). The capture window's status and
// error callbacks live here too.
#pragma once

#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "capture/mVFW.h"
#include "engine/MotionParameters.h"
#include "monitor/CameraSupervisor.h"
#include "monitor/DetectorStep.h"
#include "monitor/FormatFollower.h"
#include "monitor/MonitorActivity.h"
#include "platform/MessageBoxes.h"

class QAction;
class QMenu;
class QWidget;

namespace tarnwick {

class ClipBox;
class SettingsStore;

// The run states.
inline constexpr std::int32_t kMonitorStopped = 0;
inline constexpr std::int32_t kMonitorWatching = 1;
inline constexpr std::int32_t kMonitorRecording = 2;

// Watch box colours, 0x00BBGGRR.
inline constexpr std::uint32_t kBoxRed = 0x0000FFu;
inline constexpr std::uint32_t kBoxYellow = 0x00FFFFu;
inline constexpr std::uint32_t kBoxGreen = 0x00FF00u;
inline constexpr std::uint32_t kBoxBlue = 0xFF0000u;

// Numbers of the video format errors (source "mMotion").
inline constexpr std::int32_t kErrNotConnected = 520;
inline constexpr std::int32_t kErrFormatUnreadable = 521;
inline constexpr std::int32_t kErrFormatUnsupported = 522;

struct MonitorModule {
    // 0 stopped, 1 watching, 2 recording activity.
    std::int32_t MonitorState = 0;
    // True while the frame callback runs; a close of the main window is put off meanwhile.
    bool FrameProcBusy = false;
    // A close of the main window was asked for while the frame callback or a recording ran and
    // has been put off; the monitor loop closes the window when it sees it.
    bool AppUnloadIsAsked = false;
    // The activity recording's capture sequence runs (inside the switch to state 2). Nothing is
    // torn down and nothing waits for the recording meanwhile.
    bool RecordingRuns = false;
    // A stop asked for while the recording ran: the recording was told to end, and the monitor
    // loop switches to state 0 as soon as it has returned.
    bool StopIsAsked = false;
    // The monitor's copy of the capture status and whether the last query succeeded.
    CAPSTATUS CaptureStatus;
    bool CaptureStatusOk = false;
    // The capture parameters of an activity recording.
    CAPTUREPARMS ActivityCaptureParms;
    // The capture's video format, read and checked at every start.
    BITMAPINFOHEADER VideoFormat;
    // The detector's working parameters, loaded at every start.
    MotionParameters Parameters;
    // "CaptureType" 1: every activity is recorded into a new file of its own.
    bool FilePerActivity = false;
    // Frames that have gone through the frame callback since the program started.
    std::uint64_t FramesProcessed = 0;
};

// What the monitor needs of the main window; the main window fills it when it makes the monitor.
struct MonitorWindow {
    // The main window: keys sent to it or to its children reach the key handler first; it is
    // repainted, restored, raised and closed by the monitor and owns its dialogs.
    QWidget* mainWindow = nullptr;
    // The capture window (null while there is none) and the watch box (null while none).
    std::function<CapHwnd()> captureWindow;
    std::function<ClipBox*()> watchBox;
    // The detector menu's start item, checked while the detector runs.
    QAction* mnuMonitor = nullptr;
    // The top menus that the detector hides while it runs (all but the detector menu).
    std::vector<QMenu*> topMenus;
};

// The detector views as the monitor uses them.
struct MonitorViews {
    std::function<void()> SaveDetectorViewPositions;
    std::function<void()> ResizeDetectorViews;
    std::function<void()> RefreshDetectorViews;
    // The show/hide command of the views (the ESC key while the detector is stopped).
    std::function<void()> ShowHideCommand;
    // Whether view N (0..4) is shown.
    std::function<bool(int)> IsShown;
};

// What the program hands the monitor besides the main window.
struct MonitorServices {
    SettingsStore& settings;
    MessageBoxes& messages;
    // The user's number rules (QLocale::system() in the program).
    QLocale locale;
    // The local wall-clock date-time in whole seconds (the engine's and the alarm's clock).
    std::function<DateTime()> clock;
    // Sounds the default alarm sound once.
    std::function<void()> beep;
    // Shows the parameters dialog modally over the main window; true when it ended with OK
    // (its tag "OK"). May throw AppError, shown by the start command.
    std::function<bool()> showParameters;
};

// MicroSecPerFrame: 0 for the rate 0, else 1,000,000 / fps rounded half-even.
std::int32_t MicroSecPerFrame(std::int16_t fps);

// Reads the capture window's video format into `format` and checks that the detector can read
// it (uncompressed, one plane, 8 to 32 bits per pixel). Throws AppError 520, 521 or 522 with
// source "mMotion".
bool Get_VideoFormatFrameProperties(CapHwnd hwnd, BITMAPINFOHEADER& format);
// The check of its last step: throws AppError 522 unless the format is uncompressed RGB of one
// plane and 8 to 32 bits per pixel.
void CheckVideoFormat(const BITMAPINFOHEADER& format);

// The capture window's status callback: the main window's caption shows the service's status
// texts and goes back to the application title at the end of a capture (number 301); number 0
// changes nothing. Returns 1.
int StatusProc(CaptureWindow* hwnd, int nID, const QString& text);
// The capture window's error callback: errors reported this way are not shown. Returns 1.
int ErrorProc(CaptureWindow* hwnd, int nID, const QString& text);

class MonitorKeyFilter;

class MotionMonitor {
public:
    MotionMonitor(MonitorModule& state, MonitorServices services, MonitorWindow window,
                  MonitorViews views);
    ~MotionMonitor();
    MotionMonitor(const MotionMonitor&) = delete;
    MotionMonitor& operator=(const MotionMonitor&) = delete;

    // The views' hooks, when the views are made after the monitor.
    void SetViews(MonitorViews views) { views_ = std::move(views); }

    // The frame callback of states 1 and 2. Returns 1.
    int FrameProc(CapHwnd hwnd, VIDEOHDR* frame);
    // Switches the detector to state 0, 1 or 2. A stop asked for while the activity recording
    // runs only tells the recording to end; the monitor loop finishes the switch once it has
    // returned. Returns true.
    bool Set_MonitorState(std::int32_t state);
    // Keeps the detector running until it stops or the main window is to close.
    void Monitor_Loop();
    // The start command (mnuMonitor and ENTER): stops a running detector, or checks the format,
    // shows the parameters dialog and runs the detector until it stops. Failures are shown in
    // a message box titled with their source.
    void mnuMonitor_Click();
    // Shows or hides the top menus but the detector menu.
    void SetMenusVisible(bool visible);
    // Prepares the capture parameters of an activity recording and sets them.
    void SetActivityCaptureParms();
    // The close handler's hook: stops a running detector.
    void StopDetector();
    // The capture's frame format changed while the detector runs (a new source of another
    // size): frames are not looked at until the monitor loop has followed the change, by
    // reading and checking the format again as the start does and setting the watch area up
    // afresh on the watch box the main window has fitted to the new picture. A format the
    // detector cannot read (520, 521, 522) or a box outside the new frame stops the detector
    // and says why.
    void FollowVideoFormat();
    // The key handler: ESC, space and ENTER by state. True when the key was acted on.
    bool KeyPress(int key);
    // A close that no person asked for (a termination signal, the session's end): from now on
    // nothing waits for a click, the stop's message box included.
    void SetUnattended() { unattended_ = true; }
    bool Unattended() const { return unattended_; }
    // The most monitor loops that ever ran inside each other (one start: 1).
    int MaxLoopDepth() const { return maxLoopDepth_; }
    // Sounds the alarm once (SoundType 0 only); also the parameters dialog's test button.
    void SoundAlarm() { step_.SoundAlarm(); }

    DetectorStep& Step() noexcept { return step_; }
    MonitorActivity& Activity() noexcept { return activity_; }
    CameraSupervisor& Camera() noexcept { return camera_; }
    MotionEngine& Engine() noexcept { return step_.Engine(); }
    MonitorModule& State() noexcept { return s_; }
    // The file of the last activity recording (empty before the first).
    const QString& LastRecording() const { return activity_.LastRecording(); }

private:
    CapHwnd Cap() const;
    ClipBox* Box() const;
    void SetBox(bool enabled, std::uint32_t colour);
    void SetMonitorChecked(bool checked);
    void ProcessMessagesOnce();
    void WaitForEvents();
    void RestoreAndShowMainWindow(bool raise);
    // The leave and enter actions of Set_MonitorState, state by state.
    void LeaveStopped();
    void LeaveWatching();
    void LeaveRecording();
    void EnterStopped();
    void EnterWatching();
    void EnterRecording();
    // The message of state 0, with the reason of a stop that a failure caused.
    void ShowStopped();
    // One pass of the monitor loop; false when the loop is to end. `mayWait`: the loop's own
    // pass, which closes the window when asked and then waits for or processes messages; a
    // pass run while a message box is open does neither.
    bool LoopPass(bool mayWait);
    // A message box for the user, shown by the monitor loop's own pass (ShowQueuedBoxes);
    // while it waits for its click, the detector's passes go on.
    void QueueBox(const QString& text, MsgIcon icon, const QString& title);
    void ShowQueuedBoxes();
    void Pump();
    // The caption held for a failure of the recording features (empty: none), and put back
    // where something else replaced it.
    void HoldCaption(const QString& held);
    void ShowHeldCaption();
    // A start or a run that failed: back to state 0 as it stands, menus back, nothing left
    // installed; the caller shows why.
    void Abandon();
    void EndRecordingIfDue();
    void StartRecording();
    void ReportShortFrame();
    void ShowError(const QString& text, const QString& title);
    // The detector set up afresh on a new frame format (the format following's restart).
    void RestartOnFormat(const BITMAPINFOHEADER& format);
    // The recording's sequence ended because its source stopped or failed.
    bool SourceStalled() const;

    MonitorModule& s_;
    MonitorServices services_;
    MonitorWindow window_;
    MonitorViews views_;
    DetectorStep step_;
    // What is kept around a recording (section "Recording"); the frame in the step for it.
    MonitorActivity activity_;
    const VIDEOHDR* frame_ = nullptr;
    std::unique_ptr<MonitorKeyFilter> keys_;
    // The activity has raised the main window already.
    bool raised_ = false;
    // A start command runs (up to its monitor loop), a switch of state runs; a second one that
    // their passes of messages would begin is ignored.
    bool starting_ = false;
    bool switching_ = false;
    // Monitor loops running inside each other now, and the most there ever were.
    int loopDepth_ = 0;
    int maxLoopDepth_ = 0;
    // No message box waits for a click any more: a close no person asked for is under way.
    bool unattended_ = false;
    FormatFollower format_;
    // The byte count of the run's first frame that was too short for its format (none: -1),
    // and whether the monitor loop has reported it (once per run).
    std::int64_t shortFrameBytes_ = -1;
    bool shortFrameReported_ = false;
    // Whether the source delivers, and its reconnection.
    CameraSupervisor camera_;
    // The pump's timer comes back to this object; while a queued box is open the pump runs the
    // detector's passes.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    QTimer pump_;
    struct QueuedBox {
        QString text;
        MsgIcon icon;
        QString title;
    };
    std::deque<QueuedBox> queuedBoxes_;
    int boxesOpen_ = 0;
    bool pumping_ = false;
    // Why a failure stopped the detector (empty: a stop the user asked for).
    QString stopReason_;
};

}  // namespace tarnwick
