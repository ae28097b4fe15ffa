// The capture commands as the main window's menus run them: each opens its dialog, and none
// runs while the detector runs.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "commands/frmCapFrame.h"
#include "commands/frmCapVid.h"
#include "commands/frmPrefs.h"
#include "mainwindow/frmMainTestSupport.h"
#include "support/MediaTools.h"
#include "support/WhenShown.h"

namespace tarnwick {
namespace {

using testing::FakeEntry;
using testing::MainWindowTest;
using testing::WhenShown;

TEST_F(MainWindowTest, SequenceCaptureOpensItsDialogOnlyWhileTheDetectorIsStopped) {
    Start({FakeEntry("Cam", 320, 240)});
    for (const std::int32_t state : {1, 2}) {
        monitor.MonitorState = state;
        // Were the dialog to open, it would be cancelled, which writes its settings.
        QPointer<QTimer> watch =
            WhenShown<frmCapVid>([](frmCapVid& dlg) { dlg.Command1[1]->click(); });
        form->Action("mnuCapVid")->trigger();
        EXPECT_EQ(Setting("settings", "fps"), "<absent>") << "state " << state;
        delete watch.data();
    }
    monitor.MonitorState = 0;
    WhenShown<frmCapVid>([](frmCapVid& dlg) {
        dlg.txtFps->setText("12");
        dlg.Command1[1]->click();
    });
    form->Action("mnuCapVid")->trigger();
    EXPECT_EQ(Setting("settings", "fps"), "12");
}

TEST_F(MainWindowTest, PreferencesOkColoursTheWindowAtOnce) {
    Start({FakeEntry("Cam", 320, 240)});
    WhenShown<frmPrefs>([](frmPrefs& dlg) {
        dlg.optColor[3]->click();
        dlg.cmdOK->click();
    });
    form->Action("mnuPreferences")->trigger();
    EXPECT_EQ(Setting("preferences", "backcolor"), "0");
    EXPECT_EQ(form->centralWidget()->palette().color(QPalette::Window), QColor(0, 0, 0));

    WhenShown<frmPrefs>([](frmPrefs& dlg) {
        dlg.optColor[1]->click();
        dlg.cmdCancel->click();
    });
    form->Action("mnuPreferences")->trigger();
    EXPECT_EQ(Setting("preferences", "backcolor"), "0");
    EXPECT_EQ(form->centralWidget()->palette().color(QPalette::Window), QColor(0, 0, 0));
}

TEST_F(MainWindowTest, FreezeAndCaptureFramesFromTheCaptureMenu) {
    Start({FakeEntry("Cam", 320, 240)});
    QTemporaryDir dir;
    const QString file = dir.filePath("FRAMES.AVI");
    ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, file.toUtf8().constData()));
    form->Action("mnuCapFrame")->trigger();
    EXPECT_FALSE(form->Action("mnuPreview")->isChecked());
    EXPECT_FALSE(form->capwnd->isPreviewing());
    EXPECT_FALSE(form->capwnd->lastFrame().empty());

    form->Action("mnuCapFrames")->trigger();  // not modal: it returns with the dialog open
    frmCapFrame* dialog = form->findChild<frmCapFrame*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(form->capwnd->isSingleFrameOpen());
    dialog->cmdCapture->click();
    dialog->cmdCapture->click();
    EXPECT_EQ(dialog->lblFrames->text(), "2 Frames");
    QPointer<frmCapFrame> gone(dialog);
    dialog->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(form->capwnd->isSingleFrameOpen());
    EXPECT_EQ(testing::probeVideo(file).value("nb_read_frames"), "2");
    EXPECT_TRUE(boxes.boxes.empty());
}

// "Серия кадров ..." is one dialog: the menu raises the open one. However the program goes
// (closed, or destroyed without a close), the dialog and its single-frame file go first, while
// the capture window they work on is still there.
TEST_F(MainWindowTest, CaptureFramesIsOneDialogClosedBeforeTheCaptureWindow) {
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed" : "destroyed");
        Start({FakeEntry("Cam", 320, 240)});
        QTemporaryDir dir;
        const QString file = dir.filePath("FRAMES.AVI");
        ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, file.toUtf8().constData()));
        form->Action("mnuCapFrames")->trigger();
        QPointer<frmCapFrame> dialog = form->CaptureFramesDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->cmdCapture->click();
        form->Action("mnuCapFrames")->trigger();
        EXPECT_EQ(form->findChildren<frmCapFrame*>().size(), 1);
        EXPECT_EQ(form->CaptureFramesDialog(), dialog.data());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->lblFrames->text(), "1 Frames");

        if (closeFirst) {
            EXPECT_TRUE(form->close());
            EXPECT_TRUE(dialog.isNull());
            EXPECT_EQ(form->capwnd, nullptr);
        }
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        // The single-frame file was finished: a whole AVI file with its frame.
        EXPECT_EQ(testing::probeVideo(file).value("nb_read_frames"), "1");
        EXPECT_TRUE(boxes.boxes.empty());
        TearDown();
    }
}

}  // namespace
}  // namespace tarnwick
