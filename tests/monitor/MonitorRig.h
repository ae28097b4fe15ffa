// The world of a detector run in tests: the main window over an in-memory store, the test
// camera whose object crosses the picture when told, recorded message boxes and alarm sounds,
// a temporary capture file, a script that watches the run from inside the monitor loop, and
// where the camera's object shows in each frame of a recording.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "capture/mCapApp.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/TestCamera.h"
#include "settings/frmMotionPars.h"
#include "support/MainWindowWorld.h"
#include "support/RecordingMessageBoxes.h"
#include "support/RecordingSoundSink.h"
#include "views/DetectorViews.h"
#include "watch/ClipBox.h"

namespace tarnwick::testing {

// The test camera, quiet until told to send one object across the picture (or one every
// `period` seconds).
class CrossingCamera : public TestCameraDriver {
public:
    explicit CrossingCamera(const TestCameraScene& scene = Quiet())
        : TestCameraDriver(nullptr, scene) {}

    static TestCameraScene Quiet() {
        TestCameraScene s;
        s.crossingPeriodSeconds = 0;
        s.objectSpeed = 400;
        return s;
    }
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) override {
        const FrameWait r = TestCameraDriver::nextFrame(out, timeout);
        if (r == FrameWait::Frame) last_ = out.number;
        if (r == FrameWait::Frame && shorten_) out.bytes /= 2;
        if (r == FrameWait::Frame && silent_) return FrameWait::Timeout;
        return r;
    }
    // From now on no frame comes (a camera that fell silent), or frames come again.
    void Silence(bool on) { silent_ = on; }
    // From now on frames come with half the bytes of their format (a faulty driver), or again
    // whole.
    void ShortenFrames(bool on) { shorten_ = on; }
    // An object enters a few frames from now and crosses at 400 pixels a second; with a
    // period, another one follows every period.
    void Cross(double period = 1000) {
        TestCameraScene s = scene();
        s.crossingPeriodSeconds = period;
        s.firstCrossingSeconds = static_cast<double>(last_.load() + 3) / s.framesPerSecond;
        setScene(s);
    }

private:
    std::atomic<std::uint64_t> last_{0};
    std::atomic<bool> shorten_{false};
    std::atomic<bool> silent_{false};
};

// The object's centre column in each frame of a recording (-1 where it is not seen), read at
// 160 x 120 by ffmpeg. The object is the test camera's red square.
inline std::vector<double> ObjectColumns(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", file, "-vf", "scale=160:120:flags=neighbor", "-f", "rawvideo",
             "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(60000);
    const QByteArray data = p.readAllStandardOutput();
    constexpr int kW = 160;
    constexpr int kH = 120;
    std::vector<double> columns;
    for (qsizetype at = 0; at + kW * kH * 3 <= data.size(); at += kW * kH * 3) {
        const auto* px = reinterpret_cast<const unsigned char*>(data.constData() + at);
        double sum = 0;
        int count = 0;
        for (int i = 0; i < kW * kH; ++i) {
            if (px[3 * i] > 170 && px[3 * i + 1] < 100 && px[3 * i + 2] < 90) {
                sum += i % kW;
                ++count;
            }
        }
        columns.push_back(count > 20 ? sum / count : -1);
    }
    return columns;
}

class MonitorRig : public MainWindowWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        captureFile = dir.filePath(QStringLiteral("MONITOR.AVI"));
        Put("Motion Monitor", "CaptureTarget", captureFile);
        Put("Motion Monitor", "Seconds_KeepAttention", "1");
        Put("Motion Monitor", "FPS_Capture", "5");
        Put("Motion Monitor", "Seconds_RepeatSound", "0");
        // The neighbour filters of the stored settings' defaults: with the dialog's own (1) the
        // test camera's sensor noise reacts on every frame.
        for (const char* key : {"EdgePointsAround", "EdgeDiffPointsAround", "LumaDiffPointsAround"})
            Put("Motion Monitor", key, "3");
    }
    void Start() {
        service = std::make_unique<CaptureService>(
            &settings, &boxes,
            std::vector<DriverEntry>{
                {TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
                 [this]() -> std::unique_ptr<CaptureDriver> {
                     if (camerasMade > 0 && reconnectDriver) {
                         ++camerasMade;
                         return reconnectDriver();
                     }
                     auto cam =
                         makeCamera ? makeCamera() : std::make_unique<CrossingCamera>(cameraScene);
                     ++camerasMade;
                     return cam;
                 }}});
        DetectorDeps detector;
        detector.alarmSound = [this] { sound.Bell(); };
        if (!realDialog) {
            detector.parametersDialog = [this] {
                ++dialogs;
                if (onDialog) onDialog();
                return dialogAnswer;
            };
        }
        form = std::make_unique<frmMain>(
            MainWindowDeps{settings, messageFacade != nullptr ? *messageFacade : boxes, *service,
                           monitor, capApp},
            std::move(detector));
        form->Start();
        // Up once the window is shown and the camera's picture is in it.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return form->windowHandle() && form->windowHandle()->isExposed() && form->capwnd &&
                       !form->capwnd->lastFrame().empty();
            },
            30000))
            << "the main window showed no picture";
    }
    // Starts with "CaptureType" 1, each activity into a new file. The startup leaves the capture
    // file alone with that type: the one of the test is chosen.
    void StartWithAFilePerActivity() {
        Put("Motion Monitor", "CaptureType", "1");
        Start();
        ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, captureFile.toUtf8().constData()));
    }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &press);
    }
    // A key press queued for the main window, handled at the next pass of messages.
    void QueueKey(int key) {
        QCoreApplication::postEvent(form.get(),
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
    bool TopMenusShown() const {
        for (QMenu* m : {form->Menu("mnuFile"), form->Menu("mnuEdit"), form->Menu("mnuOptions"),
                         form->Menu("mnuCapture"), form->Menu("mnuHelp")}) {
            if (!m->menuAction()->isVisible()) return false;
        }
        return true;
    }
    bool OnlyDetectorMenu() const {
        for (QMenu* m : {form->Menu("mnuFile"), form->Menu("mnuEdit"), form->Menu("mnuOptions"),
                         form->Menu("mnuCapture"), form->Menu("mnuHelp")}) {
            if (m->menuAction()->isVisible()) return false;
        }
        return form->Menu("mnuMotion")->menuAction()->isVisible();
    }
    std::uint32_t BoxColour() const { return form->BoxIfAny() ? form->BoxIfAny()->BoxColor() : 0; }
    bool BoxEnabled() const { return form->BoxIfAny() && form->BoxIfAny()->Enabled(); }
    bool Attention() { return form->Monitor().Engine().AttentionOn; }
    // The distinct states of a run in their order (the stopped state before the start left out).
    static void Track(std::vector<int>& states, int state) {
        if (states.empty() ? state != 0 : states.back() != state) states.push_back(state);
    }
    // Frames written by the running (or last) capture sequence.
    unsigned FramesRecorded() const {
        CAPSTATUS status{};
        return form->capwnd && capGetStatus(form->capwnd, &status, sizeof status)
                   ? status.dwCurrentVideoFrame
                   : 0;
    }
    int StopMessages() const {
        int n = 0;
        // In the language installed (Russian unless a test installs English).
        const QString stopped =
            QCoreApplication::translate("tarnwick::MotionMonitor", "Датчик движения остановлен");
        for (const RecordedBox& b : boxes.boxes) n += b.text == stopped;
        return n;
    }

    // Confirms the parameters dialog once it is up; true when it did.
    bool PressOkInDialog() {
        auto* dialog = qobject_cast<frmMotionPars*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return false;
        ++dialogs;
        dialog->Button(QStringLiteral("btnOK"))->click();
        return true;
    }
    // Runs `command` (which returns when the detector has stopped) while `script` is called
    // every 10 ms from inside the run; the script returns true when it is done with the run.
    // A run that lasts longer than the deadline is stopped and fails the test.
    void RunWithScript(const std::function<void()>& command, const std::function<void()>& script,
                       int deadlineMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        QTimer timer;
        timer.setInterval(10);
        bool overdue = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (clock.elapsed() > deadlineMs) {
                if (!overdue) {
                    overdue = true;
                    ADD_FAILURE() << "the run did not end within " << deadlineMs << " ms";
                }
                form->Monitor().StopDetector();
                return;
            }
            script();
        });
        timer.start();
        command();
        timer.stop();
    }

    // Starts the detector with Enter, sends one object across once it watches, and calls `act`
    // once the activity's recording holds two frames; the run lasts until the detector has
    // stopped. The phase reached: 2 once `act` was called. `states` (when given) tracks the
    // run's states.
    int RunToRecording(const std::function<void()>& act, std::vector<int>* states = nullptr) {
        int phase = 0;
        RunWithScript([&] { Key(Qt::Key_Return); },
                      [&] {
                          const int st = monitor.MonitorState;
                          if (states != nullptr) Track(*states, st);
                          if (phase == 0 && st == 1) {
                              camera->Cross();
                              phase = 1;
                          } else if (phase == 1 && st == 2 && monitor.RecordingRuns &&
                                     FramesRecorded() >= 2) {
                              act();
                              phase = 2;
                          }
                      });
        return phase;
    }

    QTemporaryDir dir;
    QString captureFile;
    // The test camera that the capture window holds now. A reconnection makes a new one, and
    // one that it made but did not put in place (a recording began meanwhile) is gone.
    struct CameraRef {
        MonitorRig* rig;
        CrossingCamera* get() const {
            return rig->form && rig->form->capwnd
                       ? dynamic_cast<CrossingCamera*>(rig->form->capwnd->driver())
                       : nullptr;
        }
        CrossingCamera* operator->() const { return get(); }
    } camera{this};
    // The scene of every camera the driver list makes, and how many it has made (a reconnection
    // makes a new one).
    TestCameraScene cameraScene = CrossingCamera::Quiet();
    int camerasMade = 0;
    // What a reconnection makes instead of a new test camera (none: a test camera).
    std::function<std::unique_ptr<CaptureDriver>()> reconnectDriver;
    // What the driver list makes instead of a test camera of `cameraScene` (none: that).
    std::function<std::unique_ptr<CrossingCamera>()> makeCamera;
    RecordingSoundSink sound;
    int dialogs = 0;
    bool dialogAnswer = true;
    // Called by the dialog's stand-in before it answers.
    std::function<void()> onDialog;
    // The message boxes the main window gets instead of `boxes` (set before Start).
    MessageBoxes* messageFacade = nullptr;
    // The program's own parameters dialog instead of the stand-in; PressOkInDialog answers it.
    bool realDialog = false;
};

}  // namespace tarnwick::testing
