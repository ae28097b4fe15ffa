// The main window's command boundary: a failing settings write inside a menu command or a
// dialog is shown in a message box and the program goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "commands/frmCapVid.h"
#include "frmMainTestSupport.h"
#include "support/WhenShown.h"

namespace tarnwick::testing {
namespace {

// Presses OK on the next modal dialog (titled `title`, when given) once it is shown.
void PressOkWhenShown(const QString& title = {}) {
    WhenModalShown(
        [](QDialog* dlg) {
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        title);
}

class MainWindowErrors : public MainWindowTest {
protected:
    // The one box the failed write showed.
    void ExpectSettingsWriteBox() {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "Settings");
        EXPECT_TRUE(boxes.boxes[0].text.startsWith("Не удалось записать настройки"))
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
        EXPECT_TRUE(form->isVisible());
    }
};

TEST_F(MainWindowErrors, ChoosingADriverWhoseIndexCannotBeSavedShowsTheErrorAndGoesOn) {
    Start({FakeEntry("A", 320, 240), FakeEntry("B", 352, 288)});
    boxes.boxes.clear();
    settings.setFailWrites(true);
    form->mnuDriver.at(1)->trigger();
    ExpectSettingsWriteBox();
    // The driver itself was connected; only its index was not stored.
    EXPECT_TRUE(form->mnuDriver.at(1)->isChecked());
    EXPECT_EQ(Setting("driver", "index"), "<absent>");

    // The program goes on: once the store can be written, the next choice is stored.
    settings.setFailWrites(false);
    form->mnuDriver.at(0)->trigger();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Setting("driver", "index"), "0");
}

TEST_F(MainWindowErrors, CompressionDialogOkWithAFailingStoreShowsTheErrorAndGoesOn) {
    Start({TestCameraEntry()});
    boxes.boxes.clear();
    settings.setFailWrites(true);
    PressOkWhenShown();
    form->Action("mnuCompression")->trigger();
    ExpectSettingsWriteBox();
    EXPECT_TRUE(capApp.CompressionDialogOpened);

    settings.setFailWrites(false);
    PressOkWhenShown();
    form->Action("mnuCompression")->trigger();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(Setting("capture compression", "encoder"), "<absent>");
}

// A button of a dialog is a command of its own: the compression dialog opened from the sequence
// dialog, with a store that cannot be written, shows the error while the sequence dialog stays
// open and goes on (the failure used to leave through the dialog's event loop).
TEST_F(MainWindowErrors, CompressionFromTheSequenceDialogShowsTheErrorAndTheDialogGoesOn) {
    Start({TestCameraEntry()});
    boxes.boxes.clear();
    bool returned = false;
    bool stayedOpen = false;
    WhenShown<frmCapVid>([&](frmCapVid& sequence) {
        settings.setFailWrites(true);
        PressOkWhenShown(QStringLiteral("Video Compression"));
        sequence.Command1[4]->click();  // Com&press...
        returned = true;
        stayedOpen = sequence.isVisible() && QApplication::activeModalWidget() == &sequence;
        settings.setFailWrites(false);
        sequence.Command1[1]->click();  // &Cancel
    });
    form->Action("mnuCapVid")->trigger();
    EXPECT_TRUE(returned) << "the failure left the button's handler";
    EXPECT_TRUE(stayedOpen);
    ExpectSettingsWriteBox();
    // Closed by Cancel as usual: its settings were written then.
    EXPECT_EQ(Setting("settings", "fps"), "15");
}

// The splash window while the load handler connects the driver (the slow part of a start): shown
// and painted, without frame or buttons.
TEST_F(MainWindowErrors, SplashIsShownFramelessWhileTheDriverConnects) {
    bool seen = false;
    DriverEntry watched = FakeEntry("Cam", 320, 240);
    auto make = watched.create;
    watched.create = [&, make] {
        frmAbout* splash = form ? form->SplashWindow() : nullptr;
        seen = splash != nullptr;
        if (splash != nullptr) {
            EXPECT_TRUE(splash->isVisible());
            EXPECT_TRUE(splash->windowHandle() && splash->windowHandle()->isExposed());
            EXPECT_EQ(splash->windowType(), Qt::SplashScreen);
            EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_FALSE(splash->cmdOK()->isVisible());
        }
        return make();
    };
    Start({watched});
    EXPECT_TRUE(seen);
    EXPECT_EQ(form->SplashWindow(), nullptr);
}

}  // namespace
}  // namespace tarnwick::testing
