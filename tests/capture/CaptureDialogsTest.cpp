// The capture window's dialogs, answered by the test while they are shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

#include "capture/mVFW.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/WhenShown.h"

namespace tarnwick {
namespace {

using testing::WhenModalShown;

// Clicks a standard button in the dialog's first QDialogButtonBox child; the dialog must have such
// a box holding that button.
void press(QDialog* dlg, QDialogButtonBox::StandardButton which) {
    dlg->findChild<QDialogButtonBox*>()->button(which)->click();
}

// Two drivers share one in-memory store: index 0 is the test camera and index 1 the file driver.
// Whatever a dialog saves can therefore be read back through `settings`, and a window created
// later starts from it.
class CaptureDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<DriverEntry> drivers{{TestCameraDriver::driverName(), "1",
                                          [this] {
                                              // The scene is read from the store each time this
                                              // factory runs, so a camera built after the source
                                              // dialog saved starts from the saved scene.
                                              return std::make_unique<TestCameraDriver>(
                                                  &settings, TestCameraScene::load(settings));
                                          }},
                                         {FileDriver::driverName(), "1", [this] {
                                              return std::make_unique<FileDriver>(&settings, true);
                                          }}};
        service = std::make_unique<CaptureService>(&settings, nullptr, std::move(drivers));
        hwnd = capCreateCaptureWindowA(*service, "c", WS_CHILD, 0, 0, 160, 120, &parent, 0);
        // Every test starts connected to driver 0, the test camera.
        ASSERT_TRUE(capDriverConnect(hwnd, 0));
    }
    void TearDown() override { capDestroyCaptureWindow(hwnd); }

    // Members are destroyed in reverse order: parent, then service, then settings. The store
    // therefore outlives the service and the drivers that hold its address.
    MemorySettingsStore settings;
    std::unique_ptr<CaptureService> service;
    QWidget parent;
    CapHwnd hwnd = nullptr;
};

TEST_F(CaptureDialogs, FormatDialogOffersSizesAndDepths) {
    QStringList sizes, depths;
    // The answer is set up before the dialog call below, because that call does not return while
    // its dialog is open.
    WhenModalShown([&](QDialog* dlg) {
        const auto combos = dlg->findChildren<QComboBox*>();
        // An ASSERT inside this lambda returns only from the lambda, not from the test.
        ASSERT_EQ(combos.size(), 2);
        for (int i = 0; i < combos[0]->count(); ++i) sizes << combos[0]->itemText(i);
        // Depths are collected from item data, not from the shown text, so the expected list holds
        // the bit counts themselves.
        for (int i = 0; i < combos[1]->count(); ++i) depths << combos[1]->itemData(i).toString();
        combos[0]->setCurrentText(QStringLiteral("320 x 240"));
        combos[1]->setCurrentIndex(combos[1]->findData(8));
        press(dlg, QDialogButtonBox::Ok);
    });
    // True means the dialog was closed with OK; the chosen 320 x 240 at 8 bits must then read back
    // as biWidth 320, biHeight 240, biBitCount 8.
    EXPECT_TRUE(capDlgVideoFormat(hwnd));
    EXPECT_TRUE(sizes.contains("640 x 480"));
    EXPECT_EQ(depths, (QStringList{"8", "16", "24", "32"}));
    BITMAPINFOHEADER bi;
    capGetVideoFormat(hwnd, &bi, sizeof bi);
    EXPECT_EQ(bi.biWidth, 320);
    EXPECT_EQ(bi.biHeight, 240);
    EXPECT_EQ(bi.biBitCount, 8);
    // Cancel changes nothing.
    WhenModalShown([&](QDialog* dlg) { press(dlg, QDialogButtonBox::Cancel); });
    // Cancel returns false and leaves the width at the 320 set above.
    EXPECT_FALSE(capDlgVideoFormat(hwnd));
    capGetVideoFormat(hwnd, &bi, sizeof bi);
    EXPECT_EQ(bi.biWidth, 320);
}

TEST_F(CaptureDialogs, CompressionDialogChoosesEncoderAndQualityAndRemembersThem) {
    QString first;
    WhenModalShown([&](QDialog* dlg) {
        auto* combo = dlg->findChild<QComboBox*>();
        first = combo->itemText(0);
        combo->setCurrentText(QStringLiteral("Motion JPEG"));
        dlg->findChild<QSlider*>()->setValue(40);
        press(dlg, QDialogButtonBox::Ok);
    });
    // The count is taken before the dialog runs, so the difference counts only the writes the
    // dialog caused.
    const int writes = settings.writes();
    EXPECT_TRUE(capDlgVideoCompression(hwnd));
    EXPECT_EQ(first, "Full Frames (Uncompressed)");
    EXPECT_EQ(hwnd->compression(), (AviCompression{"mjpeg", 40}));
    // Codec and quality reach the store in one write, so a failing store keeps neither alone.
    EXPECT_EQ(settings.writes(), writes + 1);
    QWidget other;
    // A second window, on another parent and with index 1, reads the compression from the store,
    // so this shows it was saved and not only held by the first window.
    CapHwnd again = capCreateCaptureWindowA(*service, "c", WS_CHILD, 0, 0, 1, 1, &other, 1);
    EXPECT_EQ(again->compression(), (AviCompression{"mjpeg", 40}));
    capDestroyCaptureWindow(again);
}

TEST_F(CaptureDialogs, TestCameraSourceDialogCoversTheLens) {
    WhenModalShown([&](QDialog* dlg) {
        for (auto* box : dlg->findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("Cover the lens")) box->setChecked(true);
        }
        press(dlg, QDialogButtonBox::Ok);
    });
    const int writes = settings.writes();
    EXPECT_TRUE(capDlgVideoSource(hwnd));
    // Reading the scene back from the store shows the checkbox was saved, not only applied to the
    // running camera.
    EXPECT_TRUE(TestCameraScene::load(settings).lensCovered);
    EXPECT_EQ(settings.writes(), writes + 1);  // the whole scene in one write
    std::set<std::uint8_t> values;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow*, VIDEOHDR* h) {
        // Collects the distinct byte values of the frame; a single value means every byte in it is
        // equal.
        values = std::set<std::uint8_t>(h->lpData, h->lpData + h->dwBytesUsed);
        return 1;
    });
    capGrabFrameNoStop(hwnd);  // may still be the last frame rendered before the change
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    EXPECT_EQ(values.size(), 1u);  // a uniform picture
}

TEST_F(CaptureDialogs, FileSourceDialogRefusesAMissingFileAndNamesIt) {
    // Driver index 1 is the file driver, which connects even though no file is chosen yet.
    ASSERT_TRUE(capDriverConnect(hwnd, 1));  // connects without a source
    QString shownError;
    WhenModalShown([&](QDialog* dlg) {
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("/nonexistent/clip.avi"));
        press(dlg, QDialogButtonBox::Ok);
        // The source is opened off the UI thread; OK comes back when the attempt has ended.
        QPushButton* ok = dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QElapsedTimer t;
        t.start();
        // While OK stays disabled the test keeps handling events in slices of at most 50 ms,
        // giving up after 30 seconds.
        while (!ok->isEnabled() && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // The error is read from the label whose object name is "message".
        shownError = dlg->findChild<QLabel*>(QStringLiteral("message"))->text();
        press(dlg, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(capDlgVideoSource(hwnd));
    EXPECT_TRUE(shownError.contains(QStringLiteral("/nonexistent/clip.avi")))
        << shownError.toStdString();
    // The label must hold the outcome, not a text starting with "Opening".
    EXPECT_FALSE(shownError.startsWith(QStringLiteral("Opening"))) << shownError.toStdString();
    // The refused file left the window with no source, so a grab fails.
    EXPECT_FALSE(capGrabFrameNoStop(hwnd));  // still no source
}

// Every dialog of the capture window is as large as its content needs and no larger: its whole
// title fits beside the title bar's buttons, and it cannot be maximised into empty space.
TEST_F(CaptureDialogs, DialogsShowTheirWholeTitleAndCannotBeMaximised) {
    // Each case names the driver index to connect and the call that opens the dialog under test.
    struct Case {
        const char* name;
        int driver;
        std::function<bool(CapHwnd)> open;
    };
    const Case cases[] = {
        {"format", 0, [](CapHwnd w) { return capDlgVideoFormat(w); }},
        {"compression", 0, [](CapHwnd w) { return capDlgVideoCompression(w); }},
        {"test camera source", 0, [](CapHwnd w) { return capDlgVideoSource(w); }},
        {"file source", 1, [](CapHwnd w) { return capDlgVideoSource(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Connected again for every case, since the file source dialog needs driver 1 and the
        // others driver 0.
        ASSERT_TRUE(capDriverConnect(hwnd, c.driver));
        QString title;
        int width = 0;
        int titleWidth = 0;
        Qt::WindowFlags flags;
        bool fixedSize = false;
        WhenModalShown([&](QDialog* dlg) {
            title = dlg->windowTitle();
            width = dlg->width();
            // Equal minimum and maximum sizes mean the dialog cannot be resized.
            fixedSize = dlg->minimumSize() == dlg->maximumSize();
            // The title's width in pixels in the dialog's own font.
            titleWidth = QFontMetrics(dlg->font()).horizontalAdvance(title);
            flags = dlg->windowFlags();
            press(dlg, QDialogButtonBox::Cancel);
        });
        // The result is not checked, since the answer always presses Cancel.
        c.open(hwnd);
        EXPECT_FALSE(title.isEmpty());
        // Room for the title and at least the close, minimise and maximise buttons' place.
        EXPECT_GE(width, titleWidth + 3 * 24) << title.toStdString();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(fixedSize);
    }
}

}  // namespace
}  // namespace tarnwick
