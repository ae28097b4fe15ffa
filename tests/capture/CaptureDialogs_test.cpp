// The capture window's dialogs, answered by the test while they are shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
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

namespace tarnwick {
namespace {

// Runs `answer` on the next modal dialog once it is shown.
void whenDialogShown(std::function<void(QDialog*)> answer) {
    // Polls every 10 ms for the active modal widget. The timer has no parent and is freed by
    // deleteLater once a dialog is found.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // `answer` is captured by value because this function returns long before the timer fires.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Until the dialog is shown there is no active modal widget, or it is not a QDialog, and
        // the timer keeps polling.
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before `answer` runs, so the timer cannot fire again and answer the same
            // dialog twice while `answer` is still working.
            timer->stop();
            timer->deleteLater();
            answer(dlg);
        }
    });
    // The timer starts at once; it fires inside the modal loop of the dialog call that the test
    // makes next.
    timer->start();
}

void press(QDialog* dlg, QDialogButtonBox::StandardButton which) {
    dlg->findChild<QDialogButtonBox*>()->button(which)->click();
}

class CaptureDialogs : public ::testing::Test {
protected:
    // Driver 0 is the test camera and driver 1 the file driver, both using the same in-memory
    // store, so what a dialog saves can be read back through `settings`.
    void SetUp() override {
        std::vector<DriverEntry> drivers{{TestCameraDriver::driverName(), "1",
                                          [this] {
                                              return std::make_unique<TestCameraDriver>(
                                                  &settings, TestCameraScene::load(settings));
                                          }},
                                         {FileDriver::driverName(), "1", [this] {
                                              return std::make_unique<FileDriver>(&settings, true);
                                          }}};
        service = std::make_unique<CaptureService>(&settings, nullptr, std::move(drivers));
        hwnd = capCreateCaptureWindowA(*service, "c", WS_CHILD, 0, 0, 160, 120, &parent, 0);
        ASSERT_TRUE(capDriverConnect(hwnd, 0));
    }
    void TearDown() override { capDestroyCaptureWindow(hwnd); }

    // Members are destroyed in reverse order, so the store outlives the service and the drivers
    // that hold its address.
    MemorySettingsStore settings;
    std::unique_ptr<CaptureService> service;
    QWidget parent;
    CapHwnd hwnd = nullptr;
};

TEST_F(CaptureDialogs, FormatDialogOffersSizesAndDepths) {
    QStringList sizes, depths;
    whenDialogShown([&](QDialog* dlg) {
        const auto combos = dlg->findChildren<QComboBox*>();
        // An ASSERT inside this lambda returns only from the lambda, not from the test.
        ASSERT_EQ(combos.size(), 2);
        for (int i = 0; i < combos[0]->count(); ++i) sizes << combos[0]->itemText(i);
        // Depths come from item data, so the expected list holds the bit counts rather than the
        // shown text.
        for (int i = 0; i < combos[1]->count(); ++i) depths << combos[1]->itemData(i).toString();
        combos[0]->setCurrentText(QStringLiteral("320 x 240"));
        combos[1]->setCurrentIndex(combos[1]->findData(8));
        press(dlg, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(capDlgVideoFormat(hwnd));
    EXPECT_TRUE(sizes.contains("640 x 480"));
    EXPECT_EQ(depths, (QStringList{"8", "16", "24", "32"}));
    BITMAPINFOHEADER bi;
    capGetVideoFormat(hwnd, &bi, sizeof bi);
    EXPECT_EQ(bi.biWidth, 320);
    EXPECT_EQ(bi.biHeight, 240);
    EXPECT_EQ(bi.biBitCount, 8);
    // Cancel changes nothing.
    whenDialogShown([&](QDialog* dlg) { press(dlg, QDialogButtonBox::Cancel); });
    // Cancel returns false and keeps the 320 x 240 chosen above.
    EXPECT_FALSE(capDlgVideoFormat(hwnd));
    capGetVideoFormat(hwnd, &bi, sizeof bi);
    EXPECT_EQ(bi.biWidth, 320);
}

TEST_F(CaptureDialogs, CompressionDialogChoosesEncoderAndQualityAndRemembersThem) {
    QString first;
    whenDialogShown([&](QDialog* dlg) {
        auto* combo = dlg->findChild<QComboBox*>();
        first = combo->itemText(0);
        combo->setCurrentText(QStringLiteral("Motion JPEG"));
        dlg->findChild<QSlider*>()->setValue(40);
        press(dlg, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(capDlgVideoCompression(hwnd));
    EXPECT_EQ(first, "Full Frames (Uncompressed)");
    EXPECT_EQ(hwnd->compression(), (AviCompression{"mjpeg", 40}));
    QWidget other;
    // A second window, on another parent and with index 1, gets its compression from the store,
    // which shows the choice was saved.
    CapHwnd again = capCreateCaptureWindowA(*service, "c", WS_CHILD, 0, 0, 1, 1, &other, 1);
    EXPECT_EQ(again->compression(), (AviCompression{"mjpeg", 40}));
    capDestroyCaptureWindow(again);
}

TEST_F(CaptureDialogs, TestCameraSourceDialogCoversTheLens) {
    whenDialogShown([&](QDialog* dlg) {
        for (auto* box : dlg->findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("Cover the lens")) box->setChecked(true);
        }
        press(dlg, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(capDlgVideoSource(hwnd));
    // The scene read back from the store has the lens covered, so the change was saved and not
    // only applied.
    EXPECT_TRUE(TestCameraScene::load(settings).lensCovered);
    std::set<std::uint8_t> values;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow*, VIDEOHDR* h) {
        // Keeps the distinct byte values of the frame; a single value means a uniform picture.
        values = std::set<std::uint8_t>(h->lpData, h->lpData + h->dwBytesUsed);
        return 1;
    });
    capGrabFrameNoStop(hwnd);  // may still be the last frame rendered before the change
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    EXPECT_EQ(values.size(), 1u);  // a uniform picture
}

TEST_F(CaptureDialogs, FileSourceDialogRefusesAMissingFileAndNamesIt) {
    // Driver index 1 is the file driver, which connects without a file.
    ASSERT_TRUE(capDriverConnect(hwnd, 1));  // connects without a source
    QString shownError;
    whenDialogShown([&](QDialog* dlg) {
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("/nonexistent/clip.avi"));
        press(dlg, QDialogButtonBox::Ok);
        // Labels are searched for the file name, so `shownError` stays empty if no label mentions
        // it.
        for (auto* l : dlg->findChildren<QLabel*>()) {
            if (l->text().contains(QStringLiteral("clip.avi"))) shownError = l->text();
        }
        press(dlg, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(capDlgVideoSource(hwnd));
    EXPECT_TRUE(shownError.contains(QStringLiteral("/nonexistent/clip.avi")));
    // Refusing the file left no source, so a grab fails.
    EXPECT_FALSE(capGrabFrameNoStop(hwnd));  // still no source
}

}  // namespace
}  // namespace tarnwick
