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

#include "capture/mCapApp.h"
#include "capture/mVFW.h"
#include "commands/frmAbout.h"
#include "commands/mCmnDlg.h"

class QAction;
class QMenu;

namespace tarnwick {

class ClipBox;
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

    // Top menus.
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuMotion = nullptr;
    QMenu* mnuCapture = nullptr;
    QMenu* mnuHelp = nullptr;
    // Items.
    QAction* mnuLoadPal = nullptr;
    QAction* mnuSetCapFile = nullptr;
    QAction* mnuAllocFileSpace = nullptr;
    QAction* mnuSaveFileAs = nullptr;
    QAction* mnuSavePalette = nullptr;
    QAction* mnuSaveFrame = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuPreferences = nullptr;
    QAction* mnuAudioFmt = nullptr;
    QAction* mnuCompression = nullptr;
    QAction* mnuMonitor = nullptr;
    QAction* mnuFramesShow = nullptr;
    QAction* mnuSourceBrightContr = nullptr;
    QAction* mnuCapFrame = nullptr;
    QAction* mnuCapFrames = nullptr;
    QAction* mnuCapVid = nullptr;
    QAction* mnuCapPal = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuSysInfo = nullptr;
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
    void mnuExit_Click();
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

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildMenus();
    void ConnectCaptureCommands();
    void MakeMonitor();
    // The parameters dialog of the detector's start; true when it ended with OK.
    bool ShowMotionParameters();
    QAction* AddItem(QMenu* menu, const QString& caption);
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
    QAction* driverSeparator_ = nullptr;
    bool inLayout_ = false;
    // Where the frame's top-left corner belongs until the window manager has framed it.
    std::optional<QPoint> placedOuter_;
    int placeChecks_ = 0;
};

}  // namespace tarnwick
