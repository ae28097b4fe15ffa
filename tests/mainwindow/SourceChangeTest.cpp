// A new source of another picture size chosen in the "Video file or stream" driver's source
// dialog: the main window fits itself to it once, and a running detector follows it (or stops
// and says why when it cannot).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "capture/mCapApp.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/FfmpegSupport.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/FreeLoopbackPort.h"
#include "support/MainWindowWorld.h"
#include "support/MediaTools.h"
#include "support/RecordingMessageBoxes.h"
#include "watch/ClipBox.h"

namespace tarnwick::testing {
namespace {

bool WaitFor(const std::function<bool()>& done, int deadlineMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SourceChange : public MainWindowWorld {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A still grey clip of this size (nothing moves, so the detector stays watching); `name`
    // tells two clips of one size apart.
    QString Clip(int width, int height, const QString& name = QStringLiteral("clip")) {
        const QString path =
            dir.filePath(QStringLiteral("%1-%2x%3.avi").arg(name).arg(width).arg(height));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                                QStringLiteral("color=c=0x808080:size=%1x%2:rate=25:duration=2")
                                    .arg(width)
                                    .arg(height),
                                "-c:v", "mpeg4", path}));
        }
        return path;
    }

    // The main window with the file driver playing `source`; the detector's parameters dialog
    // answers OK at once.
    void Start(const QString& source, std::vector<DriverEntry> more = {},
               std::chrono::milliseconds openLimit = {}) {
        settings.SaveSetting(kAppTitle, QStringLiteral("video file"), QStringLiteral("source"),
                             source);
        // Nothing recorded or sounded: the first frames' change from the empty planes may count
        // as activity.
        for (const char* key : {"DoSound", "DoCapture"}) {
            settings.SaveSetting(kAppTitle, QStringLiteral("Motion Monitor"),
                                 QString::fromLatin1(key), QStringLiteral("0"));
        }
        service = std::make_unique<CaptureService>(
            &settings, &boxes,
            std::vector<DriverEntry>{
                {FileDriver::driverName(), FileDriver::driverVersion(), [this, openLimit] {
                     auto driver = std::make_unique<FileDriver>(&settings, true);
                     if (openLimit.count() > 0) {
                         driver->setOpenInterrupt(
                             [openLimit](FfmpegInterrupt& i) { i.setWaitLimit(openLimit); });
                     }
                     return driver;
                 }}});
        for (DriverEntry& entry : more) {
            std::vector<DriverEntry> list = service->drivers();
            list.push_back(std::move(entry));
            service->setDrivers(std::move(list));
        }
        DetectorDeps detector;
        detector.parametersDialog = [] { return true; };
        detector.alarmSound = [] {};
        form = std::make_unique<frmMain>(MainWindowDeps{settings, boxes, *service, monitor, capApp},
                                         std::move(detector));
        form->Start();
        ASSERT_NE(form->capwnd, nullptr);
    }

    // Runs the source command `item`, answering its dialog with `source` and OK; the dialog
    // opens the source before it closes.
    void ChooseSource(QAction* item, const QString& source) {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            timer.stop();
            dialog->findChild<QLineEdit*>(QStringLiteral("source"))->setText(source);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        timer.start();
        item->trigger();
    }

    QSize Picture() const {
        CAPSTATUS status{};
        capGetStatus(form->capwnd, &status, sizeof status);
        return QSize(static_cast<int>(status.uiImageWidth), static_cast<int>(status.uiImageHeight));
    }

    QTemporaryDir dir;
};

// Each new source of another size refits the window, the capture window and the watch region
// once: the box is saved for the picture before (a second refit would save it again for the new
// one) and read back on the new one. A source of the same size changes nothing.
TEST_F(SourceChange, MainWindowFitsItselfOnceToEachNewPictureSize) {
    Start(Clip(320, 240));
    ASSERT_EQ(Picture(), QSize(320, 240));
    ASSERT_TRUE(WaitFor([&] { return form->ClientSize() == QSize(384, 287); }));
    struct Case {
        const char* name;
        QAction* item;
        QString source;
        QSize picture;
        QSize client;
        QString savedRegionWidth;
    };
    const Case cases[] = {
        {"larger, options menu",
         form->Action("mnuSource"),
         Clip(640, 480),
         {640, 480},
         {640, 480},
         "320"},
        {"smaller, detector menu",
         form->Action("mnuSourceBrightContr"),
         Clip(160, 120),
         {160, 120},
         {384, 287},
         "640"},
        {"same size, another file",
         form->Action("mnuSource"),
         Clip(160, 120, "other"),
         {160, 120},
         {384, 287},
         "640"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Box().SetBox(4, 6, 100, 50);
        const QString savedBoxWidth = Setting("ClipBox_", "BoxWidth");
        ChooseSource(c.item, c.source);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(service->drivers().size(), 1u);
        EXPECT_EQ(Setting("video file", "source"), c.source);
        ASSERT_EQ(Picture(), c.picture);
        EXPECT_TRUE(WaitFor([&] { return form->ClientSize() == c.client; }))
            << form->ClientSize().width() << "x" << form->ClientSize().height();
        EXPECT_EQ(form->capwnd->size(), c.picture);
        EXPECT_EQ(form->capwnd->pos(), QPoint((c.client.width() - c.picture.width()) / 2,
                                              (c.client.height() - c.picture.height()) / 2));
        EXPECT_EQ(Setting("ClipBox_", "RegionWidth"), c.savedRegionWidth);
        ClipBox& box = form->Box();
        EXPECT_EQ(box.RegionWidth(), c.picture.width());
        EXPECT_EQ(box.RegionHeight(), c.picture.height());
        EXPECT_EQ(box.RegionLeft(), form->capwnd->mapToGlobal(QPoint(0, 0)).x());
        if (c.picture.width() != c.savedRegionWidth.toInt()) {
            EXPECT_EQ(Setting("ClipBox_", "BoxWidth"), "100");
            EXPECT_EQ(box.BoxLeft(), 4);
            EXPECT_EQ(box.BoxWidth(), 100);
        } else {
            // No refit: the box was not saved.
            EXPECT_EQ(Setting("ClipBox_", "BoxWidth"), savedBoxWidth);
        }
    }
}

// A running detector follows a new source of another size picked from the detector menu: it
// goes on watching, reads frames with the new format on the box fitted to the new picture, and
// never reads a frame of one size as one of the other.
TEST_F(SourceChange, RunningDetectorFollowsANewSourceOfAnotherSize) {
    struct Case {
        const char* name;
        QSize from;
        QSize to;
    };
    const Case cases[] = {{"larger", {160, 120}, {320, 240}}, {"smaller", {320, 240}, {160, 120}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(Clip(c.from.width(), c.from.height()));
        const QString next = Clip(c.to.width(), c.to.height());
        enum class Phase { Starting, Changed, Done } phase = Phase::Starting;
        std::uint64_t framesAtChange = 0;
        VideoFrameFormat formatAfter{};
        WatchRect watchAfter{};
        int stateAfter = -1;
        int shortFrames = -1;
        QTimer script;
        script.setInterval(10);
        QObject::connect(&script, &QTimer::timeout, [&] {
            if (phase == Phase::Starting && monitor.MonitorState == kMonitorWatching &&
                monitor.FramesProcessed >= 3) {
                phase = Phase::Changed;
                ChooseSource(form->Action("mnuSourceBrightContr"), next);
                framesAtChange = monitor.FramesProcessed;
            } else if (phase == Phase::Changed && monitor.FramesProcessed >= framesAtChange + 5) {
                phase = Phase::Done;
                MotionEngine& e = form->Monitor().Engine();
                formatAfter = form->Monitor().Step().Format();
                watchAfter = WatchRect{e.WatchLeft, e.WatchTop, e.WatchWidth, e.WatchHeight};
                stateAfter = monitor.MonitorState;
                shortFrames = e.ShortFrames;
                form->Monitor().StopDetector();
            }
        });
        script.start();
        QElapsedTimer deadline;
        deadline.start();
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (deadline.elapsed() > 60000) form->Monitor().StopDetector();
        });
        guard.start(100);
        form->Action("mnuMonitor")->trigger();
        script.stop();
        guard.stop();

        ASSERT_EQ(phase, Phase::Done) << "the run did not get past the change";
        EXPECT_EQ(stateAfter, kMonitorWatching);
        EXPECT_EQ(formatAfter.biWidth, c.to.width());
        EXPECT_EQ(std::abs(formatAfter.biHeight), c.to.height());
        const ClipBox& box = form->Box();
        EXPECT_EQ(box.RegionWidth(), c.to.width());
        EXPECT_EQ(watchAfter.BoxWidth, box.BoxWidth());
        EXPECT_EQ(watchAfter.BoxHeight, box.BoxHeight());
        EXPECT_LE(watchAfter.BoxLeft + watchAfter.BoxWidth, c.to.width());
        EXPECT_LE(watchAfter.BoxTop + watchAfter.BoxHeight, c.to.height());
        EXPECT_EQ(shortFrames, 0);
        // Only the message of the stop at the end.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Датчик движения остановлен");
        TearDown();
        boxes.boxes.clear();
    }
}

// A format change that the main window does not refit for (the format set directly, smaller
// than the watch box) stops the detector with the reason; no frame of the new size is read.
TEST_F(SourceChange, RunningDetectorStopsWhenTheBoxNoLongerFitsTheFrame) {
    Start(Clip(320, 240));
    bool changed = false;
    QTimer script;
    script.setInterval(10);
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (changed || monitor.MonitorState != kMonitorWatching || monitor.FramesProcessed < 3)
            return;
        changed = true;
        BITMAPINFOHEADER smaller = DibFormat{160, 120, 24}.header();
        EXPECT_TRUE(capSetVideoFormat(form->capwnd, &smaller, sizeof smaller));
    });
    script.start();
    QElapsedTimer deadline;
    deadline.start();
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (deadline.elapsed() > 60000) {
            ADD_FAILURE() << "the detector did not stop";
            form->Monitor().StopDetector();
        }
    });
    guard.start(100);
    form->Action("mnuMonitor")->trigger();
    script.stop();

    EXPECT_TRUE(changed);
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Область наблюдения выходит за пределы кадра");
    EXPECT_EQ(boxes.boxes[0].title, "mMotion");
    EXPECT_EQ(boxes.boxes[1].text, "Датчик движения остановлен");
    EXPECT_EQ(form->Monitor().Engine().ShortFrames, 0);
}

// A caption that says why there is no picture goes once a picture comes back: here when a clip
// is chosen for the file driver that had none.
TEST_F(SourceChange, TheNoSourceCaptionGoesWhenAClipPlays) {
    Start(QString());
    ASSERT_TRUE(WaitFor([&] {
        return form->windowTitle().contains("Не выбран видеофайл или поток");
    })) << form->windowTitle().toStdString();
    ChooseSource(form->Action("mnuSource"), Clip(320, 240));
    EXPECT_TRUE(WaitFor([&] { return form->windowTitle() == kAppTitle; }))
        << form->windowTitle().toStdString();
}

// ... and when another driver connects after a stream that did not answer.
TEST_F(SourceChange, TheCaptionOfAStreamThatTimedOutGoesWithAnotherDriver) {
    const int port = FreeLoopbackPort(SOCK_DGRAM);
    ASSERT_NE(port, 0);
    Start(QStringLiteral("udp://127.0.0.1:%1").arg(port),
          {{TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
            [] { return std::make_unique<TestCameraDriver>(nullptr); }}},
          std::chrono::milliseconds(300));
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle().contains("не ответил"); }))
        << form->windowTitle().toStdString();
    form->mnuDriver.at(1)->trigger();
    EXPECT_TRUE(form->mnuDriver.at(1)->isChecked());
    EXPECT_TRUE(WaitFor([&] { return form->windowTitle() == kAppTitle; }))
        << form->windowTitle().toStdString();
}

}  // namespace
}  // namespace tarnwick::testing
