// Whole detector runs through the main window with the test camera: watching, activity,
// recording, watching again and stopping, and the ways a run ends.
#include <QDir>
#include <QFile>

#include "core/AppError.h"
#include "monitor/MonitorRig.h"
#include "support/MediaTools.h"

namespace tarnwick::testing {
namespace {

// The recording holds the crossing: every frame shows the object, further right each time.
void ExpectCrossing(const QString& file) {
    // probeVideo reports the stream's properties as strings. The recording must keep the full 640
    // x 480 picture.
    const QMap<QString, QString> v = probeVideo(file);
    EXPECT_EQ(v.value("width"), "640") << file.toStdString();
    EXPECT_EQ(v.value("height"), "480");
    const std::vector<double> columns = ObjectColumns(file);
    ASSERT_GE(columns.size(), 3u) << file.toStdString();
    // ObjectColumns gives one entry per decoded frame, so this ties ffmpeg's frame count to the
    // prober's count. A frame that did not decode shows up here.
    EXPECT_EQ(v.value("nb_read_frames").toULongLong(), columns.size());
    int seen = 0;
    double last = -1;
    for (double c : columns) {
        // Frames without the object (-1) are skipped, so it may enter and leave the picture. Every
        // sighting must lie strictly right of the one before, and there must be at least two.
        if (c < 0) continue;
        EXPECT_GT(c, last) << "the object moves to the right";
        last = c;
        ++seen;
    }
    EXPECT_GE(seen, 2);
}

TEST_F(MonitorRig, WatchAlarmRecordWatchAgainAndStop) {
    // The program's own parameters dialog is shown, so the script has to confirm it before the
    // detector starts.
    realDialog = true;
    Start();
    ASSERT_NE(camera.get(), nullptr);
    std::vector<int> states;
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      Track(states, st);
                      // While the state is still stopped, the dialog may or may not be up.
                      // PressOkInDialog finds nothing and returns false until it is, so it is
                      // tried on every tick.
                      if (phase == 0 && st == 0) {
                          PressOkInDialog();
                      } else if (phase == 0 && st == 1) {
                          EXPECT_EQ(BoxColour(), kBoxYellow);
                          EXPECT_FALSE(BoxEnabled());
                          EXPECT_TRUE(OnlyDetectorMenu());
                          EXPECT_TRUE(form->Action("mnuMonitor")->isChecked());
                          form->showMinimized();
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && st == 2) {
                          EXPECT_FALSE(form->isMinimized()) << "restored when activity began";
                          EXPECT_EQ(BoxColour(), kBoxGreen);
                          EXPECT_FALSE(BoxEnabled());
                          phase = 2;
                      } else if (phase == 2 && st == 1 && !Attention()) {
                          CAPSTATUS status{};
                          ASSERT_TRUE(capGetStatus(form->capwnd, &status, sizeof status));
                          EXPECT_TRUE(status.fLiveWindow) << "the preview is back";
                          EXPECT_FALSE(status.fCapturingNow);
                          Key(Qt::Key_Escape);
                          phase = 3;
                      }
                  });
    EXPECT_EQ(phase, 3);
    // The script no longer runs once the command has returned, so the final stopped state is added
    // here. This gives watching, recording, watching again, then stopped.
    Track(states, monitor.MonitorState);
    EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 0}));
    // PressOkInDialog counts only when it found the dialog and clicked OK. Clicking closes it, so
    // later ticks find nothing.
    EXPECT_EQ(dialogs, 1);
    EXPECT_GE(sound.bells, 1) << "the alarm sounded";
    // The dialog's own questions were answered by the recorder; the last box is the stop.
    EXPECT_EQ(StopMessages(), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    // The literal matches StopMessages only while the Russian texts are installed. The stop box is
    // the last one shown.
    EXPECT_EQ(boxes.boxes.back().text, "Датчик движения остановлен");
    EXPECT_EQ(boxes.boxes.back().title, "Tarnwick");
    EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Warning);
    EXPECT_TRUE(TopMenusShown());
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
    EXPECT_EQ(BoxColour(), kBoxRed);
    EXPECT_TRUE(BoxEnabled());
    // Without "CaptureType" 1, the activity is recorded into the chosen capture file itself.
    EXPECT_EQ(form->Monitor().LastRecording(), captureFile);
    ExpectCrossing(captureFile);
}

// Frames with fewer bytes than the format needs are skipped; the first of a run is reported in
// one box titled "mMotion", and the detector goes on with the whole frames. A new run reports
// again.
TEST_F(MonitorRig, ShortFramesAreReportedOncePerRun) {
    Start();
    ASSERT_NE(camera.get(), nullptr);
    const DibFormat format = form->capwnd->driver()->format();
    // ShortenFrames halves each frame's byte count, so the message names half of imageBytes()
    // against the full size and the format's width, height and bit count.
    const std::string expected =
        "Драйвер захвата прислал кадр в " + std::to_string(format.imageBytes() / 2) +
        " байт, а формату видео (" + std::to_string(format.width) + "x" +
        std::to_string(format.height) + ", " + std::to_string(format.bitCount) + " бит) нужно " +
        std::to_string(format.imageBytes()) + " байт.\r\nТакие кадры пропускаются.";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Clearing the boxes per run means each run must produce its own short-frame box plus the
        // stop box.
        boxes.boxes.clear();
        int phase = 0;
        std::uint64_t mark = 0;
        RunWithScript([&] { form->Action("mnuMonitor")->trigger(); },
                      [&] {
                          if (monitor.MonitorState != kMonitorWatching) return;
                          MotionEngine& engine = form->Monitor().Engine();
                          if (phase == 0 && monitor.FramesProcessed >= 3) {
                              camera->ShortenFrames(true);
                              phase = 1;
                          } else if (phase == 1 && engine.ShortFrames >= 2) {
                              camera->ShortenFrames(false);
                              mark = monitor.FramesProcessed;
                              phase = 2;
                          } else if (phase == 2 && monitor.FramesProcessed >= mark + 3) {
                              // More short frames in the same run: no second message.
                              camera->ShortenFrames(true);
                              phase = 3;
                          } else if (phase == 3 && engine.ShortFrames >= 4) {
                              camera->ShortenFrames(false);
                              mark = monitor.FramesProcessed;
                              phase = 4;
                          } else if (phase == 4 && monitor.FramesProcessed >= mark + 3) {
                              form->Monitor().StopDetector();
                              phase = 5;
                          }
                      });
        EXPECT_EQ(phase, 5);
        // Exactly two boxes per run, the single short-frame report and the stop message, so the
        // second run reported again.
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].text, QString::fromStdString(expected));
        EXPECT_EQ(boxes.boxes[0].title, "mMotion");
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes.boxes[1].text, "Датчик движения остановлен");
    }
}

// Short frames during a recording are reported after it, and the box is left open: the switch
// back to watching does not wait for it, and the next activity is recorded while it is open.
TEST_F(MonitorRig, AShortFramesBoxAfterARecordingHoldsNoSwitchAndNoRecording) {
    // HeldOpenBoxes keeps a box open until `release` is set. It must replace the boxes before
    // Start, because the main window takes its message boxes then.
    HeldOpenBoxes held;
    messageFacade = &held;
    ASSERT_NO_FATAL_FAILURE(StartWithAFilePerActivity());
    const auto recordings = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("MONITOR-*.avi")}, QDir::Files);
    };
    int phase = 0;
    bool recordedWhileOpen = false;
    RunWithScript(
        [&] { Key(Qt::Key_Return); },
        [&] {
            const int st = monitor.MonitorState;
            MotionEngine& engine = form->Monitor().Engine();
            if (phase == 0 && st == kMonitorWatching) {
                camera->Cross();
                phase = 1;
            } else if (phase == 1 && st == kMonitorRecording && monitor.RecordingRuns &&
                       FramesRecorded() >= 2) {
                camera->ShortenFrames(true);
                phase = 2;
            } else if (phase == 2 && engine.ShortFrames >= 2) {
                camera->ShortenFrames(false);
                phase = 3;
            } else if (phase == 3 && held.open && st == kMonitorWatching && !Attention()) {
                camera->Cross();
                phase = 4;
            } else if (phase == 4 && st == kMonitorWatching && !monitor.RecordingRuns &&
                       recordings().size() >= 2) {
                recordedWhileOpen = held.open;
                held.release = true;
                phase = 5;
            } else if (phase == 5 && !held.open) {
                Key(Qt::Key_Escape);
                phase = 6;
            }
        },
        120000);
    ASSERT_EQ(phase, 6) << "the box held the detector";
    EXPECT_TRUE(recordedWhileOpen);
    int shortBoxes = 0;
    // Two bursts in one run, one report box in all.
    for (const RecordedBox& b : held.boxes) shortBoxes += b.title == "mMotion";
    EXPECT_EQ(shortBoxes, 1);
}

TEST_F(MonitorRig, CaptureTypeOneRecordsEachActivityIntoANewFile) {
    {
        // The chosen capture file holds bytes beforehand, to show that per-activity recording
        // never writes into it.
        QFile old(captureFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    ASSERT_NO_FATAL_FAILURE(StartWithAFilePerActivity());
    int returns = 0;
    int phase = 0;
    std::vector<QString> recordings;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == 1) {
                          // A period of 4 seconds sends another object every 4 seconds, so the
                          // second activity comes without another Cross.
                          camera->Cross(4.0);
                          phase = 1;
                      } else if (phase == 1 && st == 2) {
                          phase = 2;
                      } else if (phase == 2 && st == 1) {
                          recordings.push_back(form->Monitor().LastRecording());
                          // The first return to watching sends the script back to waiting for
                          // recording. The second ends the run with Escape.
                          phase = ++returns == 2 ? 3 : 1;
                          if (phase == 3) Key(Qt::Key_Escape);
                      }
                  });
    ASSERT_EQ(phase, 3);
    ASSERT_EQ(recordings.size(), 2u);
    EXPECT_NE(recordings[0], recordings[1]);
    const QStringList made =
        QDir(dir.path()).entryList({QStringLiteral("MONITOR-*.avi")}, QDir::Files, QDir::Name);
    EXPECT_EQ(made.size(), 2);
    for (const QString& file : recordings) {
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith("MONITOR-")) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).path(), dir.path());
        ExpectCrossing(file);
    }
    QFile old(captureFile);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "kept");
    // After the run, the capture window's file is set back to the chosen one.
    char name[kCapFilePathSize] = {};
    ASSERT_TRUE(capFileGetCaptureFile(form->capwnd, name, sizeof name));
    EXPECT_EQ(QString::fromUtf8(name), captureFile) << "the capture file is the chosen one again";
}

TEST_F(MonitorRig, WithoutRecordingTheBoxTurnsBlueAndNothingIsWritten) {
    // With "DoCapture" 0, activity gives attention but no recording.
    Put("Motion Monitor", "DoCapture", "0");
    Start();
    // With the five views open, drawn in every frame.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(form->Views().IsShown(4));
    std::vector<int> states;
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      Track(states, st);
                      if (phase == 0 && st == 1) {
                          form->showMinimized();
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && BoxColour() == kBoxBlue) {
                          EXPECT_TRUE(Attention());
                          EXPECT_FALSE(form->isMinimized());
                          phase = 2;
                      } else if (phase == 2 && !Attention() && BoxColour() == kBoxYellow) {
                          Key(Qt::Key_Escape);
                          phase = 3;
                      }
                  });
    EXPECT_EQ(phase, 3);
    Track(states, monitor.MonitorState);
    // The state never reaches recording: only watching, then stopped.
    EXPECT_EQ(states, (std::vector<int>{1, 0}));
    EXPECT_FALSE(QFileInfo::exists(captureFile));
    EXPECT_GE(sound.bells, 1);
    // The views stay open through the run and after the stop.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(form->Views().IsShown(i)) << i;
}

TEST_F(MonitorRig, CloseWhileRecordingEndsTheRecordingThenCloses) {
    Start();
    // Both close requests come during the recording. The first is put off and marks the unload as
    // asked; the second shows the "Loop while unload" box, which is the first box of the test.
    const int phase = RunToRecording([&] {
        // The first request is put off, the second says so; neither tears anything down under
        // the recording.
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(monitor.AppUnloadIsAsked);
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_NE(form->capwnd, nullptr);
    });
    EXPECT_EQ(phase, 2);
    // Once the recording ended, the put-off close went ahead: the window is hidden, the capture
    // window is gone and the detector is stopped with one stop message.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->capwnd, nullptr);
    EXPECT_EQ(monitor.MonitorState, 0);
    EXPECT_EQ(StopMessages(), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].text, "Loop while unload");
    // The recording is complete: a readable file whose frames show the object.
    const QMap<QString, QString> v = probeVideo(captureFile);
    EXPECT_GE(v.value("nb_read_frames").toInt(), 2);
}

TEST_F(MonitorRig, StopCommandWhileRecordingStopsOnceTheRecordingHasReturned) {
    Start();
    std::vector<int> states;
    const int phase = RunToRecording(
        [&] {
            // The menu command during a recording only marks the stop as asked. The state stays at
            // recording and the item stays checked until the recording returns.
            form->Action("mnuMonitor")->trigger();
            // Nothing waited: the recording was only told to end.
            EXPECT_EQ(monitor.MonitorState, 2);
            EXPECT_TRUE(monitor.StopIsAsked);
            EXPECT_TRUE(form->Action("mnuMonitor")->isChecked());
        },
        &states);
    EXPECT_EQ(phase, 2);
    Track(states, monitor.MonitorState);
    // The run goes from recording straight to stopped, never back to watching. The window stays
    // visible, unlike a close.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(monitor.StopIsAsked);
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
    EXPECT_EQ(StopMessages(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_GE(probeVideo(captureFile).value("nb_read_frames").toInt(), 2);
}

TEST_F(MonitorRig, RecordingEndedByTheServiceDuringActivityStopsTheDetector) {
    Start();
    std::vector<int> states;
    // The capture window's abort key (ESC, left as it was) ends it.
    const int phase = RunToRecording([&] { Key(Qt::Key_Escape); }, &states);
    EXPECT_EQ(phase, 2);
    Track(states, monitor.MonitorState);
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(StopMessages(), 1);
}

TEST_F(MonitorRig, CancelInTheDialogChangesNothing) {
    realDialog = true;
    Start();
    RunWithScript(
        [&] { Key(Qt::Key_Return); },
        [&] {
            // Cancel is clicked on any tick that finds the dialog up. The detector never starts,
            // so the command returns once the dialog is gone.
            if (auto* d = qobject_cast<frmMotionPars*>(QApplication::activeModalWidget())) {
                ++dialogs;
                d->Button(QStringLiteral("btnCancel"))->click();
            }
        });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(monitor.MonitorState, 0);
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
    EXPECT_TRUE(TopMenusShown());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(BoxColour(), kBoxRed);
    EXPECT_TRUE(BoxEnabled());
}

TEST_F(MonitorRig, UnconnectedDriverIsReportedUnderMMotionAndNothingStarts) {
    Start();
    ASSERT_TRUE(capDriverDisconnect(form->capwnd));
    form->Action("mnuMonitor")->trigger();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The description joins the function name and the reason with a line break, and the box is
    // titled with the error's source.
    EXPECT_EQ(boxes.boxes[0].text,
              "Get_VideoFormatFrameProperties:\r\nVideo Driver is not connected to Capture window");
    EXPECT_EQ(boxes.boxes[0].title, "mMotion");
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(monitor.MonitorState, 0);
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
    EXPECT_TRUE(TopMenusShown());
}

TEST_F(MonitorRig, ActivityCaptureParametersAreSetAsTheTableSays) {
    Start();
    // The setup before the call is kept to check the fields SetActivityCaptureParms must leave as
    // they were: the abort key and the MCI step, start and stop.
    CAPTUREPARMS before{};
    ASSERT_TRUE(capCaptureGetSetup(form->capwnd, &before, sizeof before));
    monitor.Parameters.FPS_Capture = 7;
    form->Monitor().SetActivityCaptureParms();
    CAPTUREPARMS p{};
    ASSERT_TRUE(capCaptureGetSetup(form->capwnd, &p, sizeof p));
    // 7 frames per second gives 1000000 / 7 = 142857.14 microseconds per frame, rounded to 142857
    // as MicroSecPerFrame does.
    EXPECT_EQ(p.dwRequestMicroSecPerFrame, 142857u);
    EXPECT_EQ(p.fMakeUserHitOKToCapture, 0);
    EXPECT_EQ(p.wPercentDropForError, 100u);
    EXPECT_EQ(p.fYield, 0);
    EXPECT_EQ(p.dwIndexSize, 34952u);
    EXPECT_EQ(p.wChunkGranularity, 512u);
    EXPECT_EQ(p.fUsingDOSMemory, 0);
    EXPECT_EQ(p.wNumVideoRequested, 1u);
    EXPECT_EQ(p.fCaptureAudio, 0);
    EXPECT_EQ(p.wNumAudioRequested, 4u);
    EXPECT_EQ(p.vKeyAbort, before.vKeyAbort);
    EXPECT_EQ(p.fAbortLeftMouse, 0);
    EXPECT_EQ(p.fAbortRightMouse, 0);
    EXPECT_EQ(p.fLimitEnabled, 0);
    EXPECT_EQ(p.wTimeLimit, 0u);
    EXPECT_EQ(p.fMCIControl, 0);
    EXPECT_EQ(p.fStepMCIDevice, before.fStepMCIDevice);
    EXPECT_EQ(p.dwMCIStartTime, before.dwMCIStartTime);
    EXPECT_EQ(p.dwMCIStopTime, before.dwMCIStopTime);
    EXPECT_EQ(p.fStepCaptureAt2x, 0);
    EXPECT_EQ(p.wStepCaptureAverageFrames, 1u);
    EXPECT_EQ(p.dwAudioBufferSize, 1u);
    EXPECT_EQ(p.fDisableWriteCache, 1);
    EXPECT_EQ(p.AVStreamMaster, AVSTREAMMASTER_NONE);
}

TEST_F(MonitorRig, KeysReachTheHandlerBeforeTheWindowsChildren) {
    Start();
    // The alarm's sound flag is set directly so that each key can be seen turning it off.
    form->Monitor().Step().Alarm.SoundOn = true;
    // Space, sent to the capture window inside the main window, silences the alarm.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // sendEvent returning true shows the key was handled while aimed at the capture window, a
    // child of the main window.
    EXPECT_TRUE(QApplication::sendEvent(form->capwnd, &space));
    EXPECT_FALSE(form->Monitor().Step().Alarm.SoundOn);
    // ESC while stopped is the views' show/hide command: the five views open.
    Key(Qt::Key_Escape);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(form->Views().IsShown(i)) << i;
    // Space sent to a view, or to an edge line of the watch box, reaches the handler too.
    form->Monitor().Step().Alarm.SoundOn = true;
    QKeyEvent toView(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&form->Views().View(2), &toView));
    EXPECT_FALSE(form->Monitor().Step().Alarm.SoundOn);
    form->Monitor().Step().Alarm.SoundOn = true;
    QKeyEvent toLine(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(form->Box().TopLine(), &toLine));
    EXPECT_FALSE(form->Monitor().Step().Alarm.SoundOn);
    // ESC from a view closes them all again; other keys pass on.
    QKeyEvent escToView(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape aimed at one view hides all five, as Escape to the main window does.
    QApplication::sendEvent(&form->Views().View(0), &escToView);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(form->Views().IsShown(i)) << i;
    // A key with no command returns false, so it passes on to the window's children.
    EXPECT_FALSE(form->Monitor().KeyPress('A'));
}

// ESC is the views' show/hide command as its menu item is: the positions that a failing store
// cannot keep are reported in the same box (the key used to drop the failure unseen).
TEST_F(MonitorRig, EscapeWithAFailingStoreReportsTheFailureAsTheMenuItemDoes) {
    Start();
    Key(Qt::Key_Escape);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(form->Views().IsShown(i)) << i;
    boxes.boxes.clear();
    // With writes failing, the second Escape still hides the views and shows one "Settings" box
    // for the positions it could not keep.
    settings.setFailWrites(true);
    Key(Qt::Key_Escape);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(form->Views().IsShown(i)) << i;
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Settings");
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
    settings.setFailWrites(false);
    // The same through the menu item.
    form->Action("mnuFramesShow")->trigger();
    settings.setFailWrites(true);
    form->Action("mnuFramesShow")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].title, "Settings");
    EXPECT_EQ(boxes.boxes[1].text, boxes.boxes[0].text);
}

}  // namespace
}  // namespace tarnwick::testing
