// The main window: it hosts the capture window, the menus of every command and the watch box
// drawn over the picture. It lays itself out around the video image and tears the capture
// down in order when it closes.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "capture/mCapApp.h"
#include "capture/mVFW.h"
#include "commands/frmAbout.h"
#include "commands/frmCapFrame.h"
#include "commands/mCmnDlg.h"

class QAction;
class QMenu;

namespace tarnwick {

class ClipBox;
class UserCapture;
class DetectorViews;
class MotionMonitor;
class SoundSink;
class MessageBoxes;
class SettingsStore;
struct MonitorModule;

// What the main window is given by the program: the settings store, the message boxes, the
// capture service and the module state objects it reads and writes.
struct MainWindowDeps {
    SettingsStore& settings;
    MessageBoxes& messages;
    CaptureService& capture;
    MonitorModule& monitor;
    CapAppModule& capApp;
};

// The detector's clock (local wall-clock seconds), its alarm sound and its parameters dialog
// (true when it ended with OK); left empty, the program's own are used.
struct DetectorDeps {
    std::function<std::int64_t()> clock;
    std::function<void()> alarmSound;
    std::function<bool()> parametersDialog;
};

class frmMain : public QMainWindow, public CapAppForm {
    Q_OBJECT
public:
    explicit frmMain(MainWindowDeps deps, DetectorDeps detector = {});
    ~frmMain() override;

    // Runs the load handler, then shows the window.
    void Start();
    // The load handler: splash, colour, position, drivers, capture window, watch box.
    void Form_Load();
    // Runs a menu command or dialog behind the command boundary: an error it raises is shown
    // in a message box (its source as title) and the program goes on. False when it failed.
    bool RunCommand(const std::function<void()>& command);
    // The layout that the resize and paint handlers run.
    void Form_Resize() override;
    // The client area's background colour: 0x00BBGGRR, or a system colour when the top bit is
    // set.
    void SetBackColor(std::uint32_t value);

    // The capture window (null while there is none, also once it has gone) and the driver
    // chosen at load.
    QPointer<CaptureWindow> capwnd;
    std::int32_t DriverIndex = 0;

    // Window metrics in pixels, read from the real window.
    int MenuHeight() const override;
    int XBorder() const override;
    int YBorder() const override;
    int CaptionHeight() const override;

    // The one watch box, made on first use and released when the window closes.
    ClipBox& Box();
    ClipBox* BoxIfAny() const { return box_.get(); }
    // The five detector views, made with the window and handed to the detector.
    DetectorViews& Views() { return *views_; }

    // The size of the client area (the window below its menu bar), in pixels.
    QSize ClientSize() const;
    // Sets the window's outer size (frame included), in pixels.
    void SetWindowSize(int outerWidth, int outerHeight) override;
    // True when the window is neither minimised nor maximised (nor full screen).
    bool IsNormalState() const override;

    const MainWindowDeps& deps() const { return deps_; }
    // The splash window while the load handler runs (null otherwise).
    frmAbout* SplashWindow() const { return splash_; }

    // Hooks that the detector and its views install: switching the detector to state 0 and
    // closing the detector views, both run by the close handler.
    std::function<void()> StopDetector;
    // A close that no person asked for (a termination signal, the session's end): the same
    // close as the close box's, but nothing waits for a click (no message box, open dialogs
    // dismissed). A close already put off for a recording is not asked again.
    void CloseUnattended();
    // The motion monitor, made with the window.
    MotionMonitor& Monitor() { return *monitor_; }
    std::function<void()> UnloadDetectorViews;

    // The menus' items and top menus by their names in the menu table (MainMenus.h); null for
    // a name the table does not hold. The driver items are mnuDriver.
    QAction* Action(std::string_view name) const;
    QMenu* Menu(std::string_view name) const;

    // The driver items, mnuFormat, mnuSource, mnuDisplay, mnuOverlay and mnuPreview are held
    // by CapAppForm. Makes driver element `index` (above 0) at its place among the others.
    QAction* LoadDriverItem(int index) override;
    CaptureService& CapService() override { return deps_.capture; }
    void FitWatchRegion(int w, int h) override;

    // Commands.
    void mnuDriver_Click(int index);
    void mnuFormat_Click();
    void mnuSource_Click();
    void mnuSourceBrightContr_Click();
    void mnuDisplay_Click();
    void mnuCompression_Click();
    void mnuCopy_Click();
    void mnuPreview_Click();
    void mnuOverlay_Click();
    void mnuAbout_Click();
    void mnuSysInfo_Click();
    void mnuJournal_Click();
    void mnuExit_Click();
    void mnuMonitor_Click();
    void mnuFramesShow_Click();
    void mnuSetCapFile_Click();
    void mnuAllocFileSpace_Click();
    // The capture commands (frmMainCaptureCommands.cpp); none runs while the detector runs.
    void mnuCapVid_Click();
    void mnuPreferences_Click();
    void mnuAudioFmt_Click();
    void mnuLoadPal_Click();
    void mnuSaveFileAs_Click();
    void mnuSavePalette_Click();
    void mnuSaveFrame_Click();
    void mnuCapFrame_Click();
    void mnuCapFrames_Click();
    void mnuCapPal_Click();

    // The file dialogs of the file commands: Qt's, unless a test puts in its own.
    std::unique_ptr<FileDialogs> fileDialogs = std::make_unique<QtFileDialogs>();

    // The open "Серия кадров ..." dialog (null while none is open).
    frmCapFrame* CaptureFramesDialog() const { return capFrames_; }

protected:
    bool event(QEvent* event) override;
    // Watches the capture window's paints: a picture that comes back ends the caption that said
    // why there was none.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The capture window's status and error callbacks: the detector's, a running user
    // capture's, and the caption that says why no picture is shown.
    void InstallCaptureCallbacks();
    int OnCaptureStatus(CaptureWindow* hwnd, int id, const QString& text);
    int OnCaptureError(CaptureWindow* hwnd, int id, const QString& text);
    // A user's sequence capture: only its abort keys and buttons act meanwhile, and what failed
    // is told in one box once it has ended.
    void CaptureSequenceAndTell();
    // Closes "Серия кадров ..." with its single-frame file; before the capture window goes.
    void CloseCaptureFrames();
    // Walks the menu table.
    void BuildMenus();
    // The one way an item runs its command: only in the detector states of its row, behind the
    // command boundary; a check item's mark is left to its command.
    void WireItem(QAction* item, std::uint8_t states, std::function<void()> command);
    void MakeMonitor();
    // The parameters dialog of the detector's start; true when it ended with OK.
    bool ShowMotionParameters();
    void ApplyBackColor();
    void PlaceFromSettings();
    void SaveWindowPosition();
    // Moves the window so that its frame is at the stored position, once the frame is known.
    void KeepPlacedFrame();

    MainWindowDeps deps_;
    DetectorDeps detector_;
    QWidget* client_ = nullptr;
    std::unique_ptr<ClipBox> box_;
    std::unique_ptr<DetectorViews> views_;
    std::unique_ptr<MotionMonitor> monitor_;
    std::unique_ptr<SoundSink> alarmSound_;
    QPointer<frmAbout> splash_;
    QPointer<frmCapFrame> capFrames_;
    // The user capture that runs (null while none does).
    UserCapture* userCapture_ = nullptr;
    // The caption that says why no picture is shown, while it is shown (empty otherwise).
    QString noPictureCaption_;
    std::map<std::string_view, QAction*> actions_;
    std::map<std::string_view, QMenu*> menus_;
    // The states in which the driver items act (their row's).
    std::uint8_t driverStates_ = 0;
    bool inLayout_ = false;
    // Where the frame's top-left corner belongs until the window manager has framed it.
    std::optional<QPoint> placedOuter_;
    int placeChecks_ = 0;
};

}  // namespace tarnwick
