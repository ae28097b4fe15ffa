#include "mainwindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "commands/CaptureFileCommands.h"
#include "commands/frmAbout.h"
#include "core/AppError.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/UserCapture.h"
#include "monitor/mMonitor.h"
#include "platform/CommandGuard.h"
#include "platform/MessageBoxes.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"
#include "platform/SoundSink.h"
#include "platform/SysInfoDialog.h"
#include "platform/WindowMetrics.h"
#include "review/OpenJournal.h"
#include "settings/MotionSettings.h"
#include "settings/frmMotionPars.h"
#include "views/DetectorViews.h"
#include "watch/ClipBox.h"

namespace tarnwick {

namespace {

// The initial window size, 5775 x 4350 twips.
constexpr double kInitialWidthTwips = 5775;
constexpr double kInitialHeightTwips = 4350;
// How often (every 50 ms) a shown window looks for the frame its window manager puts around it:
// for half a minute, since a busy window manager may frame a new window only after seconds (the
// window would then stay a title bar higher than its stored place, and move up at every start).
constexpr int kPlaceChecks = 600;
// How long the load handler waits for the window system to show the splash window.
constexpr int kSplashMapMs = 1000;
// The least client area the layout keeps.
constexpr int kLeastClientWidth = 384;
constexpr int kLeastClientHeight = 287;

std::int16_t ToInt16(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(
        v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// A lenient number from the settings, rounded half-even and kept within 32 bits.
std::int64_t SettingNumber(const SettingsStore& s, const QString& section, const QString& key,
                           const QString& def, HexPrefix hex = HexPrefix::NotAllowed) {
    double v = RoundHalfEven(LeadingNumber(s.GetSetting(kAppTitle, section, key, def), hex));
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int64_t>(std::clamp(v, -2147483648.0, 4294967295.0));
}

// A colour value with the top bit set names a system colour by its index in the low byte.
QColor SystemColor(std::uint32_t index, const QPalette& pal) {
    switch (index & 0xFF) {
        case 5:
            return pal.color(QPalette::Base);  // window
        case 8:
            return pal.color(QPalette::Text);  // window text
        case 12:
            return pal.color(QPalette::Dark);  // application workspace
        case 13:
            return pal.color(QPalette::Highlight);  // highlight
        case 14:
            return pal.color(QPalette::HighlightedText);  // highlighted text
        case 15:
            return pal.color(QPalette::Button);  // button face
        case 16:
            return pal.color(QPalette::Mid);  // button shadow
        case 18:
            return pal.color(QPalette::ButtonText);  // button text
        case 20:
            return pal.color(QPalette::Light);  // button highlight
        default:
            return pal.color(QPalette::Window);
    }
}

// The program's icon: a red watch box on a grey picture.
QIcon ProgramIcon() {
    QPixmap pix(32, 32);
    pix.fill(QColor(64, 64, 64));
    QPainter p(&pix);
    p.fillRect(QRect(3, 6, 26, 20), QColor(150, 140, 120));
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawRect(QRect(9, 11, 14, 10));
    return QIcon(pix);
}

}  // namespace

frmMain::frmMain(MainWindowDeps deps, DetectorDeps detector)
    : QMainWindow(nullptr), deps_(deps), detector_(std::move(detector)) {
    setWindowTitle(kAppTitle);
    setWindowIcon(ProgramIcon());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);
    menuBar()->setNativeMenuBar(false);
    BuildMenus();
    views_ = std::make_unique<DetectorViews>(*this, deps_.settings, deps_.messages, [this] {
        return box_ ? QSize(box_->BoxWidth(), box_->BoxHeight()) : QSize();
    });
    UnloadDetectorViews = [this] { views_->UnloadDetectorViews(); };
    MakeMonitor();
    SetWindowSize(static_cast<int>(RoundHalfEven(kInitialWidthTwips / TwipsPerPixelX(*this))),
                  static_cast<int>(RoundHalfEven(kInitialHeightTwips / TwipsPerPixelY(*this))));
}

frmMain::~frmMain() {
    // A window destroyed without having been closed still lets go of the capture first, after
    // the single-frame dialog that works on it.
    CloseCaptureFrames();
    if (capwnd != nullptr) {
        capDestroyCaptureWindow(capwnd);
        capwnd = nullptr;
    }
    views_.reset();
    box_.reset();
}

void frmMain::BuildMenus() {
    QMenu* menu = nullptr;
    for (const MenuEntry& row : MainMenuTable()) {
        // The table's captions are whole literals, so their views end in a NUL.
        const QString caption =
            QCoreApplication::translate("tarnwick::MainMenus", row.caption.data());
        switch (row.kind) {
            case MenuRow::Menu:
                menu = menuBar()->addMenu(caption);
                menus_[row.name] = menu;
                continue;
            case MenuRow::Separator:
                menu->addSeparator();
                continue;
            case MenuRow::Driver: {
                QAction* none = menu->addAction(caption);
                none->setCheckable(true);
                none->setEnabled(false);
                driverStates_ = row.states;
                WireItem(none, driverStates_, [this] { mnuDriver_Click(0); });
                mnuDriver[0] = none;
                continue;
            }
            case MenuRow::Item:
            case MenuRow::Check:
                break;
        }
        QAction* item = menu->addAction(caption);
        // The shortcuts belong to their menus only: anywhere in the window while their top menu
        // is shown, never while it is hidden (the detector hides all menus but its own), unless
        // the row keeps its key: the window itself then holds the item as well.
        if (!row.shortcut.empty()) {
            item->setShortcut(QKeySequence(QString::fromLatin1(
                row.shortcut.data(), static_cast<qsizetype>(row.shortcut.size()))));
            if (row.start & kKeyWhileHidden) addAction(item);
        }
        item->setCheckable(row.kind == MenuRow::Check);
        if (row.start & kStartsDisabled) item->setEnabled(false);
        if (row.start & kStartsChecked) item->setChecked(true);
        if (row.command != nullptr) {
            WireItem(item, row.states, [this, command = row.command] { (this->*command)(); });
        }
        actions_[row.name] = item;
    }
    mnuFormat = Action("mnuFormat");
    mnuSource = Action("mnuSource");
    mnuDisplay = Action("mnuDisplay");
    mnuPreview = Action("mnuPreview");
    mnuOverlay = Action("mnuOverlay");
}

void frmMain::WireItem(QAction* item, std::uint8_t states, std::function<void()> command) {
    connect(item, &QAction::triggered, this, [this, item, states, command = std::move(command)] {
        // Qt has toggled the mark already; the command sets it as it sees fit.
        if (item->isCheckable()) item->setChecked(!item->isChecked());
        // Nothing but the capture's own abort acts while a user's capture runs.
        if (userCapture_ != nullptr || !ActsInState(states, deps_.monitor.MonitorState)) return;
        RunCommand(command);
    });
}

QAction* frmMain::Action(std::string_view name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

QMenu* frmMain::Menu(std::string_view name) const {
    const auto found = menus_.find(name);
    return found == menus_.end() ? nullptr : found->second;
}

QAction* frmMain::LoadDriverItem(int index) {
    auto found = mnuDriver.find(index);
    if (found != mnuDriver.end()) return found->second;
    // Place it after the element with the next lower index.
    auto next = mnuDriver.upper_bound(index);
    QAction* before = next == mnuDriver.end() ? nullptr : next->second;
    QMenu* options = Menu("mnuOptions");
    auto* a = new QAction(mnuDriver.at(0)->text(), options);
    a->setCheckable(true);
    WireItem(a, driverStates_, [this, index] { mnuDriver_Click(index); });
    options->insertAction(before, a);
    mnuDriver[index] = a;
    return a;
}

void frmMain::MakeMonitor() {
    MonitorServices services{
        deps_.settings,
        deps_.messages,
        QLocale::system(),
        detector_.clock ? detector_.clock
                        : [] { return static_cast<std::int64_t>(std::time(nullptr)); },
        detector_.alarmSound ? detector_.alarmSound : [this] { alarmSound_->Bell(); },
        detector_.parametersDialog ? detector_.parametersDialog
                                   : [this] { return ShowMotionParameters(); }};
    if (!detector_.alarmSound) alarmSound_ = std::make_unique<DesktopSoundSink>();
    MonitorWindow window{this,
                         [this] { return capwnd; },
                         [this] { return box_.get(); },
                         Action("mnuMonitor"),
                         {Menu("mnuFile"), Menu("mnuEdit"), Menu("mnuOptions"), Menu("mnuCapture"),
                          Menu("mnuHelp")}};
    monitor_ = std::make_unique<MotionMonitor>(deps_.monitor, std::move(services),
                                               std::move(window), MonitorViews{});
    monitor_->SetViews(MonitorViews{
        [this] { views_->SaveDetectorViewPositions(); },
        [this] { views_->ResizeDetectorViews(); },
        [this] { views_->RefreshDetectorViews(); },
        [this] { mnuFramesShow_Click(); },
        views_->ShownQuery(),
    });
    views_->Attach(&monitor_->Engine(), &deps_.monitor.Parameters);
    StopDetector = [this] { monitor_->StopDetector(); };
}

bool frmMain::ShowMotionParameters() {
    const ClipBox* box = box_.get();
    MotionParsContext context{deps_.settings,
                              deps_.messages,
                              QLocale::system(),
                              box ? box->BoxWidth() : 0,
                              box ? box->BoxHeight() : 0,
                              deps_.monitor.VideoFormat.biWidth,
                              deps_.capApp.CompressionDialogOpened,
                              [this] { monitor_->SoundAlarm(); },
                              [this] {
                                  char name[kCapFilePathSize] = {};
                                  return capFileGetCaptureFile(capwnd, name, sizeof name)
                                             ? QString::fromUtf8(name)
                                             : QString();
                              },
                              [this] { mnuCompression_Click(); },
                              [this] { mnuSetCapFile_Click(); }};
    // A new dialog for every start, discarded after its tag has been read.
    frmMotionPars dialog(std::move(context), this);
    dialog.Form_Load();
    dialog.exec();
    return dialog.Tag == QStringLiteral("OK");
}

// ---------------------------------------------------------------------------------------------
// Metrics

int frmMain::MenuHeight() const {
    return MenuBarHeight(menuBar(), width());
}
int frmMain::XBorder() const {
    return FrameMarginsOf(*this).xBorder;
}
int frmMain::YBorder() const {
    return FrameMarginsOf(*this).yBorder;
}
int frmMain::CaptionHeight() const {
    return FrameMarginsOf(*this).captionHeight;
}

QSize frmMain::ClientSize() const {
    return QSize(width(), std::max(0, height() - MenuHeight()));
}

void frmMain::SetWindowSize(int outerWidth, int outerHeight) {
    FrameMargins m = FrameMarginsOf(*this);
    resize(std::max(1, outerWidth - 2 * m.xBorder),
           std::max(1, outerHeight - 2 * m.yBorder - m.captionHeight));
}

bool frmMain::IsNormalState() const {
    return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void frmMain::FitWatchRegion(int w, int h) {
    ClipBox& box = Box();
    try {
        if (!(box.RegionWidth() == 2 && box.RegionHeight() == 2)) box.SaveBox();
        box.SetRegionSize(static_cast<std::int16_t>(std::min(w, 32767)),
                          static_cast<std::int16_t>(std::min(h, 32767)));
        box.RestoreBox();
    } catch (const AppError&) {
        // An image too small for a region (under 2 x 2) leaves the box as it was.
    }
}

ClipBox& frmMain::Box() {
    if (!box_) box_ = std::make_unique<ClipBox>(deps_.settings);
    return *box_;
}

// ---------------------------------------------------------------------------------------------
// Load

bool frmMain::RunCommand(const std::function<void()>& command) {
    return tarnwick::RunCommand(deps_.messages, command);
}

void frmMain::Start() {
    RunCommand([this] { Form_Load(); });
    // A load handler that failed part-way has shown why; its splash goes all the same.
    if (splash_) {
        splash_->close();
        delete splash_;
    }
    show();
}

void frmMain::ApplyBackColor() {
    std::int64_t n =
        SettingNumber(deps_.settings, QStringLiteral("preferences"), QStringLiteral("backcolor"),
                      QStringLiteral("&H404040"), HexPrefix::Allowed);
    SetBackColor(static_cast<std::uint32_t>(n));
}

void frmMain::SetBackColor(std::uint32_t value) {
    QColor color = (value & 0x80000000u)
                       ? SystemColor(value, QApplication::palette())
                       : QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, color);
    client_->setPalette(pal);
}

void frmMain::PlaceFromSettings() {
    const double tppX = TwipsPerPixelX(*this);
    const double tppY = TwipsPerPixelY(*this);
    double left = static_cast<double>(SettingNumber(deps_.settings, QStringLiteral("preferences"),
                                                    QStringLiteral("left"), QStringLiteral("0")));
    double top = static_cast<double>(SettingNumber(deps_.settings, QStringLiteral("preferences"),
                                                   QStringLiteral("top"), QStringLiteral("0")));
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    QRect screenRect = scr ? scr->geometry() : QRect(0, 0, 1024, 768);
    QRect frame = frameGeometry();
    double spareX = (screenRect.width() - frame.width()) * tppX;
    double spareY = (screenRect.height() - frame.height()) * tppY;
    if (spareX < left) left = spareX;
    if (spareY < top) top = spareY;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    const QPoint outer(screenRect.left() + static_cast<int>(RoundHalfEven(left / tppX)),
                       screenRect.top() + static_cast<int>(RoundHalfEven(top / tppY)));
    // "left" and "top" are the outer window's, title bar included, as SaveWindowPosition
    // stores them. Before the window manager has framed the window its frame is unknown and
    // the move places the client area there; KeepPlacedFrame moves it once the frame is known.
    move(outer);
    placedOuter_ = outer;
}

void frmMain::Form_Load() {
    // 1. The splash window: the about dialog without its OK button.
    splash_ = new frmAbout(this);
    splash_->cmdOK()->hide();
    // A splash: no frame and none of the window manager's buttons.
    splash_->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // 2.
    deps_.capApp.CompressionDialogOpened = false;
    // 3. - 4.
    ApplyBackColor();
    PlaceFromSettings();
    // 5.
    splash_->setModal(false);
    splash_->show();
    // Painted before the slow work (listing devices, opening a stream) holds the thread: the
    // window system first has to map it, which takes more than one pass of the event loop.
    QDeadlineTimer mapped(kSplashMapMs);
    while (!(splash_->windowHandle() && splash_->windowHandle()->isExposed()) &&
           !mapped.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    if (splash_) splash_->repaint();
    QCoreApplication::processEvents();

    [&] {
        // 6.
        if (ListCaptureDrivers(*this) == 0) {
            deps_.messages.show(tr("No capture hardware detected"), kAppTitle, MsgIcon::Critical,
                                MsgButtons::Ok);
            return;
        }
        // 7. The stored driver, or 0 when no element of the driver menu has that index.
        std::int64_t stored = SettingNumber(deps_.settings, QStringLiteral("driver"),
                                            QStringLiteral("index"), QStringLiteral("0"));
        DriverIndex = static_cast<std::int32_t>(stored);
        if (mnuDriver.count(DriverIndex) == 0) DriverIndex = 0;
        mnuDriver.at(DriverIndex)->setChecked(true);
        // 8.
        capwnd = capCreateCaptureWindowA(deps_.capture, "Tarnwick capture", WS_CHILD | WS_VISIBLE,
                                         0, 0, 160, 120, client_, 0);
        if (capwnd == nullptr) {
            deps_.messages.show(tr("could not create capture window"), kAppTitle, MsgIcon::Critical,
                                MsgButtons::Ok);
            return;
        }
        // 9.
        if (ConnectDriver(*this, capwnd, DriverIndex)) {
            InstallCaptureCallbacks();
            // The capture file in both capture types: with "CaptureType" 1 it is the base of
            // every activity's own file name, so it is restored as well.
            {
                const QString fallback = DefaultCaptureFile();
                QString target =
                    deps_.settings.GetSetting(kAppTitle, QStringLiteral("Motion Monitor"),
                                              QStringLiteral("CaptureTarget"), fallback);
                // A new account may have no videos folder yet; every capture into the default
                // file would then write nothing, since the capture window's errors go unshown.
                if (target == fallback) QDir().mkpath(QFileInfo(target).path());
                capFileSetCaptureFile(capwnd, target.toUtf8().constData());
            }
        } else {
            deps_.messages.show(tr("could not connect to capture driver"), kAppTitle,
                                MsgIcon::Information, MsgButtons::Ok);
        }
        // 10.
        ClipBox& box = Box();
        box.setParentForm(this);
        box.setVisible(true);
        box.setEnabled(true);
    }();

    // 11.
    if (splash_) {
        splash_->close();
        delete splash_;
    }
}

// ---------------------------------------------------------------------------------------------
// Capture callbacks

void frmMain::InstallCaptureCallbacks() {
    if (capwnd == nullptr) return;
    capwnd->removeEventFilter(this);
    capwnd->installEventFilter(this);
    capSetCallbackOnStatus(capwnd, [this](CaptureWindow* hwnd, int id, const QString& text) {
        return OnCaptureStatus(hwnd, id, text);
    });
    capSetCallbackOnError(capwnd, [this](CaptureWindow* hwnd, int id, const QString& text) {
        return OnCaptureError(hwnd, id, text);
    });
}

int frmMain::OnCaptureStatus(CaptureWindow* hwnd, int id, const QString& text) {
    if (userCapture_ != nullptr) userCapture_->Status(id);
    const int result = StatusProc(hwnd, id, text);
    // The caption that says why there is no picture belongs to that cause; any later status
    // has replaced it.
    if (id == IDS_CAP_SOURCE_LOST) {
        noPictureCaption_ = windowTitle();
    } else if (id != 0) {
        noPictureCaption_.clear();
    }
    return result;
}

int frmMain::OnCaptureError(CaptureWindow* hwnd, int id, const QString& text) {
    // A user's capture tells its errors itself, once it has ended.
    if (userCapture_ != nullptr) {
        userCapture_->Error(id, text);
        return 1;
    }
    return ErrorProc(hwnd, id, text);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    // A picture painted again (a file plays, a stream answers, another driver connects) ends the
    // caption of its absence, unless something else has taken the caption meanwhile.
    if (e->type() == QEvent::Paint && !noPictureCaption_.isEmpty() && capwnd != nullptr &&
        watched == capwnd.data() && capwnd->noPictureReason().isEmpty() &&
        !capwnd->currentImage().isNull()) {
        if (windowTitle() == noPictureCaption_) setWindowTitle(kAppTitle);
        noPictureCaption_.clear();
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Layout

void frmMain::Form_Resize() {
    if (inLayout_) return;
    inLayout_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inLayout_};

    // 1.
    if (isMinimized()) return;
    // 2.
    CAPSTATUS status{};
    bool ok = capwnd != nullptr && capGetStatus(capwnd, &status, sizeof status);
    int w = ok ? static_cast<int>(status.uiImageWidth) : 0;
    int h = ok ? static_cast<int>(status.uiImageHeight) : 0;
    // 3.
    if (IsNormalState()) {
        int leastW = kLeastClientWidth;
        int leastH = kLeastClientHeight;
        if (ok) {
            if (w > leastW) leastW = w;
            if (h > leastH) leastH = h;
        }
        if (leastW > ClientSize().width())
            SetWindowSize(leastW + 2 * XBorder(), frameGeometry().height());
        if (leastH > ClientSize().height())
            SetWindowSize(frameGeometry().width(),
                          leastH + 2 * YBorder() + CaptionHeight() + MenuHeight());
    }
    QSize client = ClientSize();
    int x = (client.width() - w) / 2;
    int y = (client.height() - h) / 2;
    // 4.
    if (ok) capwnd->move(x, y);
    // 5. The screen position of the image's top-left corner.
    QRect frame = frameGeometry();
    long long sx = static_cast<long long>(x) + frame.left() + XBorder();
    long long sy =
        static_cast<long long>(y) + frame.top() + YBorder() + MenuHeight() + CaptionHeight();
    try {
        Box().SetRegionCorner(ToInt16(sx), ToInt16(sy));
    } catch (const AppError&) {
        // A region that would leave the 16-bit coordinate range stays where it was.
    }
}

void frmMain::KeepPlacedFrame() {
    QWindow* window = windowHandle();
    if (!placedOuter_ || !isVisible() || window == nullptr) return;
    // The window's own frame margins: they are read again from the window system once the
    // window manager has said what frame it put around the window.
    const QMargins margins = window->frameMargins();
    // While the window manager is still framing the window the margins may come without their
    // left and top (the corner the stored place is for): wait for those.
    if (margins.left() == 0 && margins.top() == 0) {
        // Not framed yet, or no window manager at all: look again for a few seconds.
        if (++placeChecks_ < kPlaceChecks)
            QTimer::singleShot(50, this, [this] { KeepPlacedFrame(); });
        return;
    }
    const QPoint wanted = *placedOuter_;
    placedOuter_.reset();
    if (IsNormalState() && window->framePosition() != wanted) {
        setGeometry(QRect(wanted + QPoint(margins.left(), margins.top()), size()));
    }
}

bool frmMain::event(QEvent* e) {
    bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Show) {
        placeChecks_ = 0;
        KeepPlacedFrame();
    }
    switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            // The edge lines are children placed from screen positions: they follow moves too.
            Form_Resize();
            break;
        default:
            break;
    }
    return handled;
}

void frmMain::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    Form_Resize();
}

// ---------------------------------------------------------------------------------------------
// Close

void frmMain::SaveWindowPosition() {
    // The frame's corner as the window system knows it now.
    QPoint pos = windowHandle() ? windowHandle()->framePosition() : frameGeometry().topLeft();
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (scr) pos -= scr->geometry().topLeft();
    auto twips = [](int px, double tpp) {
        return CanonicalIntegerText(static_cast<std::int64_t>(RoundHalfEven(px * tpp)));
    };
    SettingsBatch batch(deps_.settings);
    deps_.settings.SaveSetting(kAppTitle, QStringLiteral("preferences"), QStringLiteral("left"),
                               twips(pos.x(), TwipsPerPixelX(*this)));
    deps_.settings.SaveSetting(kAppTitle, QStringLiteral("preferences"), QStringLiteral("top"),
                               twips(pos.y(), TwipsPerPixelY(*this)));
    batch.Commit();
}

void frmMain::closeEvent(QCloseEvent* event) {
    MonitorModule& mon = deps_.monitor;
    // 1.
    if (mon.FrameProcBusy || mon.RecordingRuns) {
        if (!mon.AppUnloadIsAsked) {
            mon.AppUnloadIsAsked = true;
            event->ignore();
            return;
        }
        if (!monitor_->Unattended()) {
            deps_.messages.show(tr("Loop while unload"), tr("Error"), MsgIcon::Critical,
                                MsgButtons::Ok);
        }
        // Nothing is torn down under a running activity recording: it is told to end, and the
        // monitor loop closes the window once it has returned.
        if (mon.RecordingRuns) {
            try {
                if (StopDetector) StopDetector();
            } catch (...) {
            }
            event->ignore();
            return;
        }
    }
    // 2.
    mon.AppUnloadIsAsked = false;
    // 3. From here on a failing step is skipped.
    auto step = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    // 4.
    step([&] {
        if (mon.MonitorState != 0 && StopDetector) StopDetector();
    });
    // 5.
    step([&] {
        if (UnloadDetectorViews) UnloadDetectorViews();
    });
    // 6.
    step([&] {
        if (IsNormalState()) SaveWindowPosition();
    });
    // The single-frame dialog and its file go before the capture window they work on.
    step([&] { CloseCaptureFrames(); });
    // 7. - 8.
    step([&] {
        capSetCallbackOnStatus(capwnd, {});
        capSetCallbackOnError(capwnd, {});
        if (capwnd == nullptr) return;
        // Also from inside the frame callback: the window stops its sequence, hides, and goes
        // once its own code has returned.
        capDriverDisconnect(capwnd);
        capDestroyCaptureWindow(capwnd);
        capwnd = nullptr;
    });
    // 9. A box that never had a picture under it would overwrite the saved one with 2 x 2.
    step([&] {
        if (box_ && !(box_->RegionWidth() == 2 && box_->RegionHeight() == 2)) box_->SaveBox();
    });
    box_.reset();
    // 10.
    event->accept();
}

void frmMain::CloseUnattended() {
    monitor_->SetUnattended();
    // A modal dialog open now (the parameters dialog, a question) would hold the close.
    for (int i = 0; i < 8; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        modal->close();
        if (QApplication::activeModalWidget() == modal) break;
    }
    if (deps_.monitor.AppUnloadIsAsked) return;
    close();
}

// ---------------------------------------------------------------------------------------------
// Commands

void frmMain::mnuDriver_Click(int index) {
    if (ConnectDriver(*this, capwnd, index)) {
        // A driver connected after a failed start has the callbacks from now on.
        InstallCaptureCallbacks();
        deps_.settings.SaveSetting(kAppTitle, QStringLiteral("driver"), QStringLiteral("index"),
                                   CanonicalIntegerText(index));
    } else {
        deps_.messages.show(tr("could not connect to capture driver"), kAppTitle,
                            MsgIcon::Information, MsgButtons::Ok);
    }
}

void frmMain::mnuFormat_Click() {
    capDlgVideoFormat(capwnd);
    ResizeToVideo(*this, capwnd);
}

void frmMain::mnuSource_Click() {
    SourceDialog(*this, capwnd);
}
void frmMain::mnuSourceBrightContr_Click() {
    SourceDialog(*this, capwnd);
}
void frmMain::mnuDisplay_Click() {
    capDlgVideoDisplay(capwnd);
}

void frmMain::mnuCompression_Click() {
    deps_.capApp.CompressionDialogOpened = true;
    capDlgVideoCompression(capwnd);
}

void frmMain::mnuCopy_Click() {
    capEditCopy(capwnd);
}

void frmMain::mnuPreview_Click() {
    bool on = !mnuPreview->isChecked();
    mnuPreview->setChecked(on);
    mnuOverlay->setChecked(false);
    capPreview(capwnd, on);
}

void frmMain::mnuOverlay_Click() {
    bool on = !mnuOverlay->isChecked();
    mnuOverlay->setChecked(on);
    mnuPreview->setChecked(false);
    capOverlay(capwnd, on);
}

void frmMain::mnuAbout_Click() {
    frmAbout about(this);
    about.exec();
}

void frmMain::mnuSysInfo_Click() {
    ShellAboutA(this, tr("Информация о системе#OS Information:"),
                tr("\nTarnwick: датчик движения и запись видео."), windowIcon());
}

void frmMain::mnuJournal_Click() {
    review::OpenJournal(deps_.settings, {}, this);
}

void frmMain::mnuExit_Click() {
    close();
}

void frmMain::mnuMonitor_Click() {
    monitor_->mnuMonitor_Click();
}

void frmMain::mnuFramesShow_Click() {
    views_->mnuFramesShow_Click(*Action("mnuFramesShow"));
}

void frmMain::mnuSetCapFile_Click() {
    CaptureFileContext ctx{this, capwnd, deps_.messages, *fileDialogs};
    SetCaptureFile(ctx);
}

void frmMain::mnuAllocFileSpace_Click() {
    CaptureFileContext ctx{this, capwnd, deps_.messages, *fileDialogs};
    SetFileSize(ctx);
}

}  // namespace tarnwick
