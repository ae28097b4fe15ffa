// The main window: menus, startup, layout, driver switching, check marks and closing, on the
// offscreen platform with fake driver lists.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "core/AppError.h"
#include "frmMainTestSupport.h"
#include "mainwindow/MainMenus.h"
#include "platform/WindowMetrics.h"
#include "review/JournalWindow.h"
#include "settings/MotionSettings.h"

namespace tarnwick::testing {
namespace {

// Caption of every entry of a menu, "-" for a separator.
QStringList Entries(const QMenu* menu) {
    // Separators are written as "-" so that the expected lists below check where each separator
    // sits as well as every caption.
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Make builds the window around the one test camera; this test checks only captions, their order,
// three shortcuts and the starting enabled and checked state of selected items. The "&" in each
// caption marks its mnemonic letter and must match exactly.
TEST_F(MainWindowTest, MenusHaveTheirCaptionsOrderAndInitialState) {
    Make({TestCameraEntry()});
    QStringList tops;
    // The top-level menus are read from the menu bar's own actions, so their order is the order in
    // which they appear to the user.
    for (QAction* a : form->menuBar()->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"&Файл", "&Редактировать", "&Настройки", "&Датчик", "&Запись",
                                 "&Помощь"}));

    EXPECT_EQ(
        Entries(form->Menu("mnuFile")),
        (QStringList{"&Загрузить Палитру ...", "&Выбрать Видеофайл ...",
                     "Зарезервировать свободное &место", "-",
                     "&Сохранить записанный Видеофайл как ...", "Сохранить &Палитру ...",
                     "Сохранить один &Кадр ...", "-", "Журнал активности...", "-", "В&ыход"}));
    EXPECT_EQ(Entries(form->Menu("mnuEdit")),
              (QStringList{"&Копировать", "&Вставить Палитру", "-", "&Параметры ..."}));
    EXPECT_EQ(
        Entries(form->Menu("mnuOptions")),
        (QStringList{"Формат &Аудио ...", "-", "&Формат Видео ...", "Видео &источник ...",
                     "&Отображение Видео ...", "-", "Формат &Сжатия Видео ...", "-",
                     "Режим отображения &Preview", "Режим отображения &Overlay", "-", "<none>"}));
    EXPECT_EQ(Entries(form->Menu("mnuMotion")),
              (QStringList{"&Датчик движения                ENTER/ESC",
                           "Показать &Окна датчика      ESC", "&Яркость/контрастность"}));
    EXPECT_EQ(Entries(form->Menu("mnuCapture")),
              (QStringList{"&Кадр", "&Серия кадров ...", "&Видео ...", "&Палитра ..."}));
    EXPECT_EQ(Entries(form->Menu("mnuHelp")),
              (QStringList{"&О программе ...", "&Информация о системе ..."}));

    // Each shortcut is compared as a QKeySequence, so the modifier has to match as well as the
    // key.
    EXPECT_EQ(form->Action("mnuCopy")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(form->Action("mnuAbout")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    EXPECT_EQ(form->Action("mnuJournal")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));

    // One row per item: whether it is expected enabled and whether it is expected checked right
    // after the window is made.
    struct State {
        QAction* item;
        bool enabled;
        bool checked;
    };
    // Preview starts enabled and checked while Overlay starts disabled and unchecked; the first
    // driver item starts disabled and unchecked in this state.
    const State states[] = {
        {form->Action("mnuPaste"), false, false},      {form->Action("mnuFormat"), false, false},
        {form->Action("mnuSource"), false, false},     {form->Action("mnuDisplay"), false, false},
        {form->Action("mnuPreview"), true, true},      {form->Action("mnuOverlay"), false, false},
        {form->mnuDriver.at(0), false, false},         {form->Action("mnuMonitor"), true, false},
        {form->Action("mnuCompression"), true, false}, {form->Action("mnuAudioFmt"), true, false},
        {form->Action("mnuExit"), true, false},
    };
    // The item's caption goes into each failure message so a failing row names its item.
    for (const State& s : states) {
        EXPECT_EQ(s.item->isEnabled(), s.enabled) << s.item->text().toStdString();
        EXPECT_EQ(s.item->isChecked(), s.checked) << s.item->text().toStdString();
    }
    // A single driver entry gives a single driver item.
    EXPECT_EQ(form->mnuDriver.size(), 1u);
    EXPECT_EQ(form->windowTitle(), "Tarnwick");
}

TEST_F(MainWindowTest, FirstStartShowsTheTestCameraCentredWithTheWatchBox) {
    // Set by the wrapped create below, which runs during Start and so can see the window state at
    // the moment the driver connects.
    bool splashSeen = false;
    DriverEntry camera = TestCameraEntry();
    auto make = camera.create;
    // make holds the entry's original create: the wrapper records what the splash window looks
    // like at that moment and then connects exactly as before.
    camera.create = [&, make] {
        // The splash window is up, without its OK button, while the driver connects.
        frmAbout* splash = form->SplashWindow();
        splashSeen = splash != nullptr && splash->isVisible() && !splash->cmdOK()->isVisible() &&
                     splash->windowTitle() == "О программе";
        return make();
    };
    Start({camera, FakeEntry("Second", 320, 240)});

    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(splashSeen);
    // Once startup has finished the splash window is gone again.
    EXPECT_EQ(form->SplashWindow(), nullptr);
    EXPECT_TRUE(form->isVisible());
    // Grey background and the screen's top-left corner.
    EXPECT_EQ(form->centralWidget()->palette().color(QPalette::Window), QColor(64, 64, 64));
    // frameGeometry includes the window frame, so the outer corner of the window is what sits on
    // the screen's top-left corner.
    EXPECT_EQ(form->frameGeometry().topLeft(), ScreenRect().topLeft());
    // Driver 0 listed, checked and connected; the other one listed.
    EXPECT_EQ(form->mnuDriver.size(), 2u);
    EXPECT_EQ(form->mnuDriver.at(0)->text(), "Built-in test camera 1.0");
    EXPECT_EQ(form->mnuDriver.at(1)->text(), "Second 2.1");
    EXPECT_TRUE(form->mnuDriver.at(0)->isChecked());
    EXPECT_FALSE(form->mnuDriver.at(1)->isChecked());
    ASSERT_NE(form->capwnd, nullptr);
    EXPECT_EQ(form->capwnd->driverIndex(), 0);
    EXPECT_TRUE(form->capwnd->isPreviewing());
    EXPECT_TRUE(form->Action("mnuPreview")->isChecked());
    // The capability items follow the driver.
    CAPDRIVERCAPS caps{};
    ASSERT_TRUE(capDriverGetCaps(form->capwnd, &caps, sizeof caps));
    EXPECT_EQ(form->Action("mnuSource")->isEnabled(), caps.fHasDlgVideoSource != 0);
    EXPECT_EQ(form->Action("mnuFormat")->isEnabled(), caps.fHasDlgVideoFormat != 0);
    EXPECT_EQ(form->Action("mnuDisplay")->isEnabled(), caps.fHasDlgVideoDisplay != 0);
    EXPECT_FALSE(form->Action("mnuOverlay")->isEnabled());
    // The client area holds the 640 x 480 picture exactly, centred.
    EXPECT_EQ(form->ClientSize(), QSize(640, 480));
    EXPECT_EQ(form->centralWidget()->size(), QSize(640, 480));
    EXPECT_EQ(form->capwnd->geometry(), QRect(0, 0, 640, 480));
    // The watch box covers the whole picture, at the picture's screen position.
    ClipBox& box = form->Box();
    // The watch box region is held in screen coordinates, so the picture's top-left is mapped to
    // global before the comparison.
    QPoint picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(box.RegionLeft(), picture.x());
    EXPECT_EQ(box.RegionTop(), picture.y());
    EXPECT_EQ(box.RegionWidth(), 640);
    EXPECT_EQ(box.RegionHeight(), 480);
    EXPECT_EQ(box.BoxLeft(), 0);
    EXPECT_EQ(box.BoxTop(), 0);
    EXPECT_EQ(box.BoxWidth(), 640);
    EXPECT_EQ(box.BoxHeight(), 480);
    EXPECT_TRUE(box.Visible());
    EXPECT_TRUE(box.Enabled());
    EXPECT_EQ(box.ParentForm(), form.get());
    EXPECT_FALSE(capApp.CompressionDialogOpened);
    // The capture file restored from the detector settings' default.
    char path[512] = {};
    ASSERT_TRUE(capFileGetCaptureFile(form->capwnd, path, sizeof path));
    EXPECT_EQ(QString::fromUtf8(path), DefaultCaptureFile());
    EXPECT_TRUE(DefaultCaptureFile().endsWith("/MONITOR.AVI"));
}

// On an account whose videos folder does not exist yet the folder is made for the default
// capture file; a file the settings name is left to the user.
TEST_F(MainWindowTest, TheVideosFolderIsMadeForTheDefaultCaptureFileOnly) {
    // The caller's XDG_CONFIG_HOME is kept so that it can be put back after the loop; isNull tells
    // an unset variable from an empty one.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The default first: the store has no capture file yet.
    for (const bool namedInSettings : {false, true}) {
        SCOPED_TRACE(namedInSettings);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // The videos folder is only named here, never made: whether it exists afterwards shows
        // whether the window made it.
        const QString videos = home.filePath(QStringLiteral("Видео"));
        QDir().mkpath(home.filePath(QStringLiteral("config")));
        QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // user-dirs.dirs lines take the form XDG_VIDEOS_DIR="path", which is how the videos folder
        // is pointed into the temporary home.
        dirs.write(QStringLiteral("XDG_VIDEOS_DIR=\"%1\"\n").arg(videos).toUtf8());
        dirs.close();
        // Points the configuration lookup at the temporary home, so the user-dirs file written
        // above is the one that gets read.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        const QString named = home.filePath(QStringLiteral("elsewhere/ALARM.AVI"));
        if (namedInSettings) Put("Motion Monitor", "CaptureTarget", named);
        Start({FakeEntry("Cam", 320, 240)});
        char path[512] = {};
        EXPECT_TRUE(capFileGetCaptureFile(form->capwnd, path, sizeof path));
        EXPECT_EQ(QString::fromUtf8(path),
                  namedInSettings ? named : videos + QStringLiteral("/MONITOR.AVI"));
        // The videos folder is made only when the default capture file lies in it, and never for a
        // file named in the settings.
        EXPECT_EQ(QFileInfo(videos).isDir(), !namedInSettings);
        // The folder of a capture file named in the settings is left for the user to create.
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("elsewhere"))));
        // The window is destroyed at the end of each pass so that the next Start builds a fresh
        // one against the changed environment.
        form.reset();
    }
    // Puts the environment back the way it was, removing the variable entirely if it was unset
    // before.
    if (oldConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
}

// With "CaptureType" 1 the capture file is the base of every activity's own file name: it is
// restored whatever the type.
TEST_F(MainWindowTest, CaptureFileIsRestoredInEveryCaptureType) {
    // Both well-formed types and unparsable ones ("abc", empty, "0.4", "0x"): the capture target
    // must be restored in every case.
    for (const char* type : {"0", "1", "abc", "", "0.4", "0x"}) {
        SCOPED_TRACE(type);
        Put("Motion Monitor", "CaptureType", type);
        Put("Motion Monitor", "CaptureTarget", "/tmp/tarnwick-test/ALARM.AVI");
        Start({FakeEntry("Cam", 320, 240)});
        char path[512] = {};
        // The return value is not checked here; only the path that comes back is compared.
        capFileGetCaptureFile(form->capwnd, path, sizeof path);
        EXPECT_EQ(QString::fromUtf8(path), "/tmp/tarnwick-test/ALARM.AVI");
        form.reset();
    }
}

// The stored colour is read as a number with the low byte as red, so "&HFF" gives red and
// "&HFF0000" gives blue. "65280 trailing" is decimal 65280 = 0xFF00, which gives green, with the
// trailing text ignored. Unparsable text gives black.
TEST_F(MainWindowTest, BackgroundColourComesFromThePreferences) {
    struct Case {
        const char* stored;
        QColor expected;
    };
    // The last case expects the application palette's button colour rather than any literal RGB
    // value.
    const Case cases[] = {
        {"&H404040", QColor(64, 64, 64)},
        {"&HFF", QColor(255, 0, 0)},
        {"255", QColor(255, 0, 0)},
        {"&HFF0000", QColor(0, 0, 255)},
        {"65280 trailing", QColor(0, 255, 0)},
        {"abc", QColor(0, 0, 0)},
        {"&H8000000F", QApplication::palette().color(QPalette::Button)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Put("preferences", "backcolor", c.stored);
        Start({FakeEntry("Cam", 320, 240)});
        EXPECT_EQ(form->centralWidget()->palette().color(QPalette::Window), c.expected);
        form.reset();
    }
}

// Make with no drivers shows the window at its initial size; the later cases use that size for the
// clamping they expect.
TEST_F(MainWindowTest, StoredPositionIsKeptOnTheScreen) {
    // The window is placed with its initial size of 5775 x 4350 twips (385 x 290 pixels).
    Make({});
    const int initialWidth = form->frameGeometry().width();
    const int initialHeight = form->frameGeometry().height();
    EXPECT_EQ(initialWidth, 385);
    EXPECT_EQ(initialHeight, 290);
    form.reset();
    // Twips per pixel on the primary screen: 1440 twips to the inch divided by the logical dots
    // per inch. At 96 dpi that is 15, so 1500 twips is 100 pixels.
    const double tpp = 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* left;
        const char* top;
        QPoint expected;
    };
    // In range, the stored twips become pixels. A position far off the screen is pulled back so
    // the whole initial window fits. Negative values are clamped to 0, and unparsable ones give 0.
    const Case cases[] = {
        {"1500", "750", QPoint(static_cast<int>(1500 / tpp), static_cast<int>(750 / tpp))},
        {"100000", "100000",
         QPoint(screen.width() - initialWidth, screen.height() - initialHeight)},
        {"-300", "-1", QPoint(0, 0)},
        {"abc", "", QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "," + c.top);
        Put("preferences", "left", c.left);
        Put("preferences", "top", c.top);
        Start({FakeEntry("Cam", 320, 240)});
        // Positions are relative to the screen's top-left, so the test also holds on a screen that
        // does not start at (0, 0).
        EXPECT_EQ(form->frameGeometry().topLeft(), screen.topLeft() + c.expected);
        form.reset();
    }
}

// With two drivers, index 2 and index 9 lie past the end and -1 is negative; each falls back to
// driver 0 without a message box.
TEST_F(MainWindowTest, StoredDriverIndexPastTheLastDriverFallsBackToDriverZero) {
    for (const char* stored : {"2", "9", "-1"}) {
        SCOPED_TRACE(stored);
        Put("driver", "index", stored);
        Start({FakeEntry("A", 320, 240), FakeEntry("B", 352, 288)});
        EXPECT_EQ(form->DriverIndex, 0);
        EXPECT_TRUE(form->mnuDriver.at(0)->isChecked());
        EXPECT_FALSE(form->mnuDriver.at(1)->isChecked());
        ASSERT_NE(form->capwnd, nullptr);
        EXPECT_EQ(form->capwnd->driverIndex(), 0);
        EXPECT_TRUE(boxes.boxes.empty());
        form.reset();
    }
    // A valid stored index is honoured, both in DriverIndex and in the driver the capture window
    // connected to.
    Put("driver", "index", "1");
    Start({FakeEntry("A", 320, 240), FakeEntry("B", 352, 288)});
    EXPECT_EQ(form->DriverIndex, 1);
    EXPECT_EQ(form->capwnd->driverIndex(), 1);
    EXPECT_TRUE(form->mnuDriver.at(1)->isChecked());
}

// Watch box values stored as if by an earlier run; they must still be there after this run closes
// without any capture.
TEST_F(MainWindowTest, NoDriversOpensTheWindowWithoutCapture) {
    Put("ClipBox_", "RegionWidth", "640");
    Put("ClipBox_", "BoxWidth", "100");
    Start({});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No capture hardware detected");
    EXPECT_EQ(boxes.boxes[0].title, "Tarnwick");
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(form->capwnd, nullptr);
    EXPECT_EQ(form->mnuDriver.size(), 1u);
    EXPECT_EQ(form->mnuDriver.at(0)->text(), "<none>");
    EXPECT_FALSE(form->mnuDriver.at(0)->isEnabled());
    EXPECT_TRUE(form->isVisible());
    // Even without a picture the client area keeps its minimum of 384 x 287.
    EXPECT_GE(form->ClientSize().width(), 384);
    EXPECT_GE(form->ClientSize().height(), 287);
    // With no capture there is either no watch box at all or only a hidden one.
    EXPECT_TRUE(form->BoxIfAny() == nullptr || !form->BoxIfAny()->Visible());
    EXPECT_EQ(form->SplashWindow(), nullptr);
    // Closing keeps the watch box saved by an earlier run.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), "640");
    EXPECT_EQ(Setting("ClipBox_", "BoxWidth"), "100");
    EXPECT_EQ(Setting("preferences", "left"), "0");
}

// The stored index 1 points at the driver that cannot connect; the capture window exists anyway
// but stays unconnected.
TEST_F(MainWindowTest, DriverThatFailsToConnect) {
    Put("driver", "index", "1");
    // A capture target is stored too, so that the test can show it is not restored onto the driver
    // that failed.
    Put("Motion Monitor", "CaptureTarget", "/tmp/tarnwick-test/ALARM.AVI");
    Start({FakeEntry("A", 320, 240), unavailableDriverEntry("Gone", "0.1")});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "could not connect to capture driver");
    EXPECT_EQ(boxes.boxes[0].title, "Tarnwick");
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Information);
    ASSERT_NE(form->capwnd, nullptr);
    EXPECT_FALSE(form->capwnd->isConnected());
    char path[512] = {};
    capFileGetCaptureFile(form->capwnd, path, sizeof path);
    EXPECT_NE(QString::fromUtf8(path), "/tmp/tarnwick-test/ALARM.AVI");
    // The watch box is set up all the same, and the stored choice is checked.
    ASSERT_NE(form->BoxIfAny(), nullptr);
    EXPECT_TRUE(form->Box().Visible());
    EXPECT_TRUE(form->mnuDriver.at(1)->isChecked());

    // The driver command: success stores the index, failure says so and stores nothing.
    form->mnuDriver.at(0)->trigger();
    EXPECT_EQ(Setting("driver", "index"), "0");
    EXPECT_TRUE(form->mnuDriver.at(0)->isChecked());
    EXPECT_FALSE(form->mnuDriver.at(1)->isChecked());
    // Switching back to the failing driver shows the same message a second time; the stored index
    // and the check marks stay on driver 0.
    form->mnuDriver.at(1)->trigger();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "could not connect to capture driver");
    EXPECT_EQ(Setting("driver", "index"), "0");
    EXPECT_TRUE(form->mnuDriver.at(0)->isChecked());
    EXPECT_FALSE(form->mnuDriver.at(1)->isChecked());
}

// With a 320 x 240 picture the client area takes its 384 x 287 minimum, and the picture is
// centred: (384 - 320) / 2 = 32 and (287 - 240) / 2 = 23, the half pixel dropped.
TEST_F(MainWindowTest, SmallPictureIsCentredInTheLeastClientArea) {
    Start({FakeEntry("Small", 320, 240)});
    EXPECT_EQ(form->ClientSize(), QSize(384, 287));
    EXPECT_EQ(form->capwnd->geometry(), QRect(32, 23, 320, 240));
    QPoint picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(form->Box().RegionLeft(), picture.x());
    EXPECT_EQ(form->Box().RegionTop(), picture.y());
    // A larger window keeps its size and the picture stays centred; the box follows.
    form->resize(501, 400 + form->MenuHeight());
    // Resizes and moves are applied asynchronously by the platform, so the test waits for them
    // before it checks anything.
    ASSERT_TRUE(WaitFor([&] { return form->ClientSize() == QSize(501, 400); }));
    EXPECT_EQ(form->ClientSize(), QSize(501, 400));
    EXPECT_EQ(form->capwnd->pos(), QPoint(90, 80));
    picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(form->Box().RegionLeft(), picture.x());
    EXPECT_EQ(form->Box().RegionTop(), picture.y());
    // Moving the window takes the box along.
    const QPoint moved = form->pos() + QPoint(40, 30);
    form->move(moved);
    ASSERT_TRUE(WaitFor([&] { return form->pos() == moved; }));
    picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(form->Box().RegionLeft(), picture.x());
    EXPECT_EQ(form->Box().RegionTop(), picture.y());
}

TEST_F(MainWindowTest, MaximisedWindowKeepsItsSizeAndCentresThePicture) {
    Start({FakeEntry("Small", 320, 240)});
    const QSize normal = form->size();
    form->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return form->isMaximized() && form->size() != normal; }));
    QSize client = form->ClientSize();
    // The same centring rule holds in a maximised window, with integer halves of the leftover
    // space on each axis.
    EXPECT_EQ(form->capwnd->pos(), QPoint((client.width() - 320) / 2, (client.height() - 240) / 2));
    QPoint picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(form->Box().RegionLeft(), picture.x());
    EXPECT_EQ(form->Box().RegionTop(), picture.y());
    // The driver switch does not resize a maximised window.
    QSize before = form->size();
    // Called directly, the resize-to-video step has to leave a maximised window at its current
    // size.
    ResizeToVideo(*form, form->capwnd);
    EXPECT_EQ(form->size(), before);
}

TEST_F(MainWindowTest, SwitchingToALargerPictureSavesAndRestoresTheWatchBox) {
    Start({FakeEntry("Small", 320, 240), FakeEntry("Large", 640, 480)});
    // SetBox takes left, top, width and height, as the values read back below show.
    form->Box().SetBox(10, 20, 100, 50);
    form->mnuDriver.at(1)->trigger();

    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Setting("driver", "index"), "1");
    EXPECT_EQ(form->capwnd->driverIndex(), 1);
    EXPECT_FALSE(form->mnuDriver.at(0)->isChecked());
    EXPECT_TRUE(form->mnuDriver.at(1)->isChecked());
    // Saved for the old picture before the region changed ...
    EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), "320");
    EXPECT_EQ(Setting("ClipBox_", "RegionHeight"), "240");
    EXPECT_EQ(Setting("ClipBox_", "BoxLeft"), "10");
    EXPECT_EQ(Setting("ClipBox_", "BoxTop"), "20");
    EXPECT_EQ(Setting("ClipBox_", "BoxWidth"), "100");
    EXPECT_EQ(Setting("ClipBox_", "BoxHeight"), "50");
    // ... and read back on the new one.
    ClipBox& box = form->Box();
    EXPECT_EQ(box.RegionWidth(), 640);
    EXPECT_EQ(box.RegionHeight(), 480);
    EXPECT_EQ(box.BoxLeft(), 10);
    EXPECT_EQ(box.BoxTop(), 20);
    EXPECT_EQ(box.BoxWidth(), 100);
    EXPECT_EQ(box.BoxHeight(), 50);
    // The window grew to the new picture.
    EXPECT_EQ(form->ClientSize(), QSize(640, 480));
    EXPECT_EQ(form->capwnd->geometry(), QRect(0, 0, 640, 480));
    QPoint picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(box.RegionLeft(), picture.x());
    EXPECT_EQ(box.RegionTop(), picture.y());
}

// Preview and Overlay are mutually exclusive check marks; turning preview off stops the live
// picture.
TEST_F(MainWindowTest, PreviewAndOverlayCheckMarks) {
    Start({FakeEntry("Cam", 320, 240)});
    ASSERT_TRUE(form->capwnd->isPreviewing());
    // Unchecking preview stops the live picture.
    form->Action("mnuPreview")->trigger();
    EXPECT_FALSE(form->Action("mnuPreview")->isChecked());
    EXPECT_FALSE(form->Action("mnuOverlay")->isChecked());
    EXPECT_FALSE(form->capwnd->isPreviewing());
    form->Action("mnuPreview")->trigger();
    EXPECT_TRUE(form->Action("mnuPreview")->isChecked());
    EXPECT_TRUE(form->capwnd->isPreviewing());
    // The overlay command (its item is disabled: no driver has overlay) unchecks preview.
    form->mnuOverlay_Click();
    EXPECT_TRUE(form->Action("mnuOverlay")->isChecked());
    EXPECT_FALSE(form->Action("mnuPreview")->isChecked());
    form->Action("mnuPreview")->trigger();
    EXPECT_TRUE(form->Action("mnuPreview")->isChecked());
    EXPECT_FALSE(form->Action("mnuOverlay")->isChecked());
    // A new connect checks preview and leaves overlay alone.
    form->mnuOverlay_Click();
    // Reconnecting the same driver turns preview back on but leaves the overlay check mark set.
    form->mnuDriver.at(0)->trigger();
    EXPECT_TRUE(form->Action("mnuPreview")->isChecked());
    EXPECT_TRUE(form->Action("mnuOverlay")->isChecked());
    EXPECT_TRUE(form->capwnd->isPreviewing());
}

// Every callback returns 1. Status id 503 puts its text in the caption, id 0 leaves the caption
// alone, IDS_CAP_END restores the program title, and the error callback shows no box for id 405.
TEST_F(MainWindowTest, StatusCallbackShowsTextsInTheCaption) {
    Start({FakeEntry("Cam", 320, 240)});
    EXPECT_EQ(StatusProc(form->capwnd, 503, "Captured 12 frames"), 1);
    EXPECT_EQ(form->windowTitle(), "Captured 12 frames");
    EXPECT_EQ(StatusProc(form->capwnd, 0, "ignored"), 1);
    EXPECT_EQ(form->windowTitle(), "Captured 12 frames");
    EXPECT_EQ(StatusProc(form->capwnd, IDS_CAP_END, "end"), 1);
    EXPECT_EQ(form->windowTitle(), "Tarnwick");
    EXPECT_EQ(ErrorProc(form->capwnd, 405, "cannot open"), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, CloseSavesThePositionAndTheWatchBox) {
    Start({FakeEntry("Cam", 320, 240)});
    form->Box().SetBox(4, 6, 200, 100);
    form->move(QPoint(150, 90));
    ASSERT_TRUE(WaitFor([&] { return form->pos() == QPoint(150, 90); }));
    int stops = 0;
    int unloads = 0;
    // Both detector steps are replaced with counters, so close can be checked without a real
    // detector being present.
    form->StopDetector = [&] { ++stops; };
    form->UnloadDetectorViews = [&] { ++unloads; };
    // Twips-per-pixel factors for converting the window position into the stored values.
    const double tppX = TwipsPerPixelX(*form);
    const double tppY = TwipsPerPixelY(*form);
    // The frame position relative to the screen is what close has to convert into twips.
    QPoint frame = form->frameGeometry().topLeft() - ScreenRect().topLeft();

    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stops, 0);  // the detector was stopped already
    EXPECT_EQ(unloads, 1);
    // The stored position is the frame offset in pixels times twips per pixel, rounded to the
    // nearest whole twip.
    EXPECT_EQ(Setting("preferences", "left"), QString::number(qRound(frame.x() * tppX)));
    EXPECT_EQ(Setting("preferences", "top"), QString::number(qRound(frame.y() * tppY)));
    EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), "320");
    EXPECT_EQ(Setting("ClipBox_", "RegionHeight"), "240");
    EXPECT_EQ(Setting("ClipBox_", "BoxLeft"), "4");
    EXPECT_EQ(Setting("ClipBox_", "BoxTop"), "6");
    EXPECT_EQ(Setting("ClipBox_", "BoxWidth"), "200");
    EXPECT_EQ(Setting("ClipBox_", "BoxHeight"), "100");
    // Closing releases both the capture window and the watch box.
    EXPECT_EQ(form->capwnd, nullptr);
    EXPECT_EQ(form->BoxIfAny(), nullptr);

    // The next start comes back to the same place with the same box.
    form.reset();
    Start({FakeEntry("Cam", 320, 240)});
    EXPECT_EQ(form->frameGeometry().topLeft() - ScreenRect().topLeft(), frame);
    EXPECT_EQ(form->Box().BoxLeft(), 4);
    EXPECT_EQ(form->Box().BoxWidth(), 200);
}

// MonitorState 1 marks the detector as running, so close has to stop it first. Stopping throws
// here, yet close still unloads the views after it and saves the box.
TEST_F(MainWindowTest, CloseStopsARunningDetectorAndSkipsFailingSteps) {
    Start({FakeEntry("Cam", 320, 240)});
    monitor.MonitorState = 1;
    std::vector<std::string> order;
    form->StopDetector = [&] {
        order.push_back("stop");
        throw AppError(1, "mMonitor", "failed");
    };
    form->UnloadDetectorViews = [&] { order.push_back("views"); };
    EXPECT_TRUE(form->close());
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "views"}));
    EXPECT_EQ(form->capwnd, nullptr);
    EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), "320");
}

// A maximised window leaves no position in the store (Setting reads "<absent>"), while the watch
// box is still saved.
TEST_F(MainWindowTest, MaximisedWindowDoesNotStoreItsPosition) {
    Start({FakeEntry("Cam", 320, 240)});
    const QSize normal = form->size();
    form->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return form->isMaximized() && form->size() != normal; }));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Setting("preferences", "left"), "<absent>");
    EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), "320");
}

// While the frame callback is busy, the first close is refused and only records the request in
// AppUnloadIsAsked.
TEST_F(MainWindowTest, CloseDuringTheFrameCallbackIsPutOffOnce) {
    Start({FakeEntry("Cam", 320, 240)});
    // A QPointer is set to null when the capture window is destroyed, which lets the test watch it
    // go after capwnd itself has been cleared.
    const QPointer<CaptureWindow> capture = form->capwnd;
    monitor.FrameProcBusy = true;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(monitor.AppUnloadIsAsked);
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->capwnd, nullptr);
    EXPECT_TRUE(boxes.boxes.empty());

    // A second request while the callback still runs says so and closes all the same.
    EXPECT_TRUE(form->close());
    // The second request shows exactly one critical box, clears the request flag and goes ahead
    // with the close.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Loop while unload");
    EXPECT_EQ(boxes.boxes[0].title, "Error");
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(monitor.AppUnloadIsAsked);
    EXPECT_EQ(form->capwnd, nullptr);
    EXPECT_FALSE(form->isVisible());
    // The capture window itself goes once the callback has returned to the event loop.
    monitor.FrameProcBusy = false;
    EXPECT_TRUE(WaitFor([&] { return capture.isNull(); }));
}

// Closes the modal dialog that a command opens, once it is up, and reports its title.
QString CloseModalWhenShown(const std::function<void()>& command, QStringList* buttons = nullptr) {
    // The command blocks inside the dialog's own event loop, so a timer that fires every 20 ms
    // from that loop finds the dialog, reads it and closes it.
    QString title;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            if (buttons) {
                // Only visible buttons are reported, so any hidden button a dialog holds is left
                // out of the list.
                for (auto* b : modal->findChildren<QPushButton*>())
                    if (b->isVisible()) *buttons << b->text();
            }
            modal->close();
        }
    });
    timer.start();
    // Returns once the dialog has been closed; if no modal dialog ever appeared, title stays
    // empty.
    command();
    return title;
}

// While the detector watches or records, every item whose row does not name that state does
// nothing: no dialog, modal or not, opens (the shortcuts and queued clicks of hidden menus).
TEST_F(MainWindowTest, ItemsActOnlyInTheDetectorStatesOfTheirRow) {
    // Covers states 1 and 2 against every row of the menu table.
    Start({FakeEntry("Cam", 320, 240)});
    for (const std::int32_t state : {1, 2}) {
        for (const MenuEntry& row : MainMenuTable()) {
            // Rows with no command, and rows allowed in this state, are skipped; only the ones
            // that must do nothing are triggered.
            if (row.command == nullptr || ActsInState(row.states, state)) continue;
            // The state is set only while the item is triggered and is reset to 0 at the end of
            // each pass.
            monitor.MonitorState = state;
            int opened = 0;
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    ++opened;
                    modal->close();
                }
            });
            closer.start(10);
            // Counting top-level widgets also catches a non-modal window, which the modal closer
            // would miss.
            const auto shownBefore = QApplication::topLevelWidgets().size();
            QAction* item = form->Action(row.name);
            ASSERT_NE(item, nullptr) << row.name;
            const bool checked = item->isChecked();
            // The item is enabled by hand so that the trigger reaches the command, as a shortcut
            // or a queued click could; only the command's own check on the state can stop it.
            item->setEnabled(true);
            item->trigger();
            EXPECT_EQ(opened, 0) << row.name << " in state " << state;
            EXPECT_EQ(QApplication::topLevelWidgets().size(), shownBefore) << row.name;
            // On a checkable item, trigger toggles the check mark, so the mark ending where it
            // began shows that the command undid or ignored the toggle.
            EXPECT_EQ(item->isChecked(), checked) << row.name;
            monitor.MonitorState = 0;
        }
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// About shows only an OK button; its title and the system information title are compared as the
// user sees them.
TEST_F(MainWindowTest, AboutAndSystemInformationDialogs) {
    Start({FakeEntry("Cam", 320, 240)});
    QStringList buttons;
    EXPECT_EQ(CloseModalWhenShown([&] { form->Action("mnuAbout")->trigger(); }, &buttons),
              "О программе");
    EXPECT_EQ(buttons, QStringList{"&OK"});
    EXPECT_EQ(CloseModalWhenShown([&] { form->Action("mnuSysInfo")->trigger(); }),
              "Информация о системе");
}

TEST_F(MainWindowTest, ShortcutsWorkOnlyWhileTheirMenuIsShown) {
    Start({FakeEntry("Cam", 320, 240)});
    // Shortcuts fire only in the active window, so each key press is preceded by activation and a
    // wait for it.
    auto activate = [&] {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    };
    int copies = 0;
    QObject::connect(form->Action("mnuCopy"), &QAction::triggered, [&] { ++copies; });
    // ASSERT is allowed here because this lambda returns void.
    auto pressCopy = [&] {
        ASSERT_TRUE(activate());
        QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    };
    // This lambda returns a title, so EXPECT is used in place of ASSERT, which needs a void
    // function.
    auto pressAbout = [&] {
        EXPECT_TRUE(activate());
        return CloseModalWhenShown([&] {
            // A shortcut runs its command (and the dialog's own event loop) inside the key press.
            QTest::keyClick(form.get(), Qt::Key_F1, Qt::ShiftModifier);
        });
    };

    pressCopy();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(pressAbout(), "О программе");

    // While the detector runs only its own menu is shown: the hidden menus' shortcuts are
    // dead too, so that no dialog can open under a running detector.
    for (QMenu* m : {form->Menu("mnuFile"), form->Menu("mnuEdit"), form->Menu("mnuOptions"),
                     form->Menu("mnuCapture"), form->Menu("mnuHelp")})
        m->menuAction()->setVisible(false);
    // With the Edit menu hidden, Ctrl+C copies nothing, and Shift+F1 opens no dialog, so the title
    // comes back empty.
    pressCopy();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(pressAbout(), "");

    // Showing the menus again brings their shortcuts back.
    for (QMenu* m : {form->Menu("mnuFile"), form->Menu("mnuEdit"), form->Menu("mnuOptions"),
                     form->Menu("mnuCapture"), form->Menu("mnuHelp")})
        m->menuAction()->setVisible(true);
    pressCopy();
    EXPECT_EQ(copies, 2);
}

// The test camera gives 640 x 480; choosing 320 x 240 in the format dialog must save the box first
// and then refit the window.
TEST_F(MainWindowTest, FormatCommandFitsTheWindowToTheNewPictureSize) {
    Start({TestCameraEntry()});
    ASSERT_EQ(form->ClientSize(), QSize(640, 480));
    form->Box().SetBox(8, 10, 300, 200);
    // The timer picks the size in the first combo box of the modal dialog and presses OK.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg == nullptr) return;
        // Stopped first, so the dialog is only answered once even if the timer fires again before
        // it has closed.
        timer.stop();
        dlg->findChildren<QComboBox*>().at(0)->setCurrentText("320 x 240");
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    timer.start();
    form->Action("mnuFormat")->trigger();
    // The new size may arrive only after the dialog has closed, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return form->capwnd->size() == QSize(320, 240); }));

    // The box was saved for the old picture, and the window now fits the new one.
    EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), "640");
    EXPECT_EQ(Setting("ClipBox_", "BoxWidth"), "300");
    EXPECT_EQ(form->capwnd->size(), QSize(320, 240));
    // The smaller picture brings back the 384 x 287 minimum client area, with the picture at (32,
    // 23) as in the centring test above.
    EXPECT_EQ(form->ClientSize(), QSize(384, 287));
    EXPECT_EQ(form->capwnd->pos(), QPoint(32, 23));
    EXPECT_EQ(form->Box().RegionWidth(), 320);
    EXPECT_EQ(form->Box().RegionHeight(), 240);
    QPoint picture = form->capwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(form->Box().RegionLeft(), picture.x());
    EXPECT_EQ(form->Box().RegionTop(), picture.y());
}

TEST_F(MainWindowTest, CapabilityItemsFollowEachConnectedDriver) {
    // As the checks show, the fourth FakeEntry argument decides whether mnuSource is enabled for
    // that driver; mnuFormat stays enabled for both.
    Start({FakeEntry("WithSource", 320, 240, true), FakeEntry("Plain", 320, 240, false)});
    EXPECT_TRUE(form->Action("mnuSource")->isEnabled());
    EXPECT_TRUE(form->Action("mnuFormat")->isEnabled());
    form->mnuDriver.at(1)->trigger();
    EXPECT_FALSE(form->Action("mnuSource")->isEnabled());
    EXPECT_TRUE(form->Action("mnuFormat")->isEnabled());
    EXPECT_FALSE(form->Action("mnuOverlay")->isEnabled());
    form->mnuDriver.at(0)->trigger();
    EXPECT_TRUE(form->Action("mnuSource")->isEnabled());
}

TEST_F(MainWindowTest, CompressionCommandMarksTheDialogOpened) {
    Start({FakeEntry("Cam", 320, 240)});
    EXPECT_FALSE(capApp.CompressionDialogOpened);
    CloseModalWhenShown([&] { form->Action("mnuCompression")->trigger(); });
    EXPECT_TRUE(capApp.CompressionDialogOpened);
}

// The journal item opens the log path from the Recording settings and not a log of the detector's
// own.
TEST_F(MainWindowTest, JournalItemOpensTheProgramsOwnLogInEveryDetectorState) {
    Start({FakeEntry("Cam", 320, 240)});
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("activity.log"));
    Put(QStringLiteral("Recording"), QStringLiteral("ActivityLog"), log);
    // The journal reads the log beside a running detector as well.
    monitor.MonitorState = 2;
    form->Action("mnuJournal")->trigger();
    monitor.MonitorState = 0;
    review::JournalWindow* journal = nullptr;
    // The journal is found by type among the top-level windows; if more than one is open, the last
    // one found is kept.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<review::JournalWindow*>(w)) journal = found;
    }
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->isVisible());
    // Not modal, so it can stay open beside the main window and a running detector.
    EXPECT_FALSE(journal->isModal());
    EXPECT_EQ(journal->Model().LogPath(), log);
    journal->close();
    EXPECT_TRUE(boxes.boxes.empty());
}

// Ctrl+J has to open the journal even though the menu that holds its item is hidden, unlike the
// other hidden menus' shortcuts.
TEST_F(MainWindowTest, JournalKeyOpensItWhileTheDetectorHidesTheFileMenu) {
    Start({FakeEntry("Cam", 320, 240)});
    QTemporaryDir dir;
    Put(QStringLiteral("Recording"), QStringLiteral("ActivityLog"),
        dir.filePath(QStringLiteral("activity.log")));
    // As the detector leaves the menus while it watches: only its own is shown.
    monitor.MonitorState = 1;
    for (QMenu* m : {form->Menu("mnuFile"), form->Menu("mnuEdit"), form->Menu("mnuOptions"),
                     form->Menu("mnuCapture"), form->Menu("mnuHelp")})
        m->menuAction()->setVisible(false);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    monitor.MonitorState = 0;
    review::JournalWindow* journal = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<review::JournalWindow*>(w)) journal = found;
    }
    ASSERT_NE(journal, nullptr) << "Ctrl+J did not open the journal beside a running detector";
    EXPECT_TRUE(journal->isVisible());
    journal->close();
    // Shown again, the menu holds the one item with the key: one press, one journal.
    form->Menu("mnuFile")->menuAction()->setVisible(true);
    // The key still belongs to mnuJournal itself, so no second action holds Ctrl+J, which would
    // leave the key ambiguous for Qt.
    EXPECT_EQ(form->Action("mnuJournal")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
    // Exit goes through the same close path as closing the window, so the capture window is
    // released as well.
    Start({FakeEntry("Cam", 320, 240)});
    form->Action("mnuExit")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->capwnd, nullptr);
}

}  // namespace
}  // namespace tarnwick::testing
