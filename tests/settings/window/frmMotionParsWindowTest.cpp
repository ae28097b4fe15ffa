// The parameters dialog shown as a real window: a screenshot of it, in which every caption is
// drawn whole inside its control. The screenshot is kept beside the test program
// (frmMotionPars.png) for a look by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <memory>

#include "platform/MemorySettingsStore.h"
#include "settings/MotionParsControls.h"
#include "settings/frmMotionPars.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

bool IsInk(QRgb p) {
    return qGray(p) < 96;
}

int InkInColumn(const QImage& img, int x, int top, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) n += IsInk(img.pixel(x, y)) ? 1 : 0;
    return n;
}

int InkInRect(const QImage& img, const QRect& r) {
    int n = 0;
    for (int x = r.left(); x <= r.right(); ++x) n += InkInColumn(img, x, r.top(), r.bottom());
    return n;
}

TEST(MotionParsWindow, ScreenshotShowsEveryCaptionWhole) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs a real X server (platform is "
                     << qPrintable(QGuiApplication::platformName()) << ")";
    }
    MemorySettingsStore store;
    testing::RecordingMessageBoxes boxes;
    bool compressionOpened = false;
    MotionParsContext ctx{store,
                          boxes,
                          QLocale(QLocale::Russian, QLocale::Russia),
                          160,
                          120,
                          320,
                          compressionOpened,
                          {},
                          [] { return QStringLiteral("/home/user/Видео/MONITOR.AVI"); },
                          {},
                          {}};
    frmMotionPars dlg(ctx, nullptr);
    dlg.Form_Load();
    dlg.show();

    // Wait until the window is on the screen and painted: its pixels are no longer uniform.
    QImage shot;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (dlg.windowHandle() == nullptr || !dlg.windowHandle()->isExposed()) continue;
        shot = dlg.screen()->grabWindow(dlg.winId()).toImage();
        if (!shot.isNull() && InkInRect(shot, shot.rect()) > 1000) break;
    }
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), dlg.size() * shot.devicePixelRatio());
    const QString file = QDir::current().filePath(QStringLiteral("frmMotionPars.png"));
    EXPECT_TRUE(shot.save(file, "PNG"));
    std::printf("screenshot: %s (geometry scale %.2f, %dx%d)\n", qPrintable(file),
                dlg.GeometryScale(), dlg.width(), dlg.height());

    for (const ControlEntry& entry : MotionParsControls()) {
        if (entry.details & kHidden) continue;
        QWidget* c = dlg.Control(QString::fromUtf8(entry.name.data(), entry.name.size()));
        const bool isLabel = qobject_cast<QLabel*>(c) != nullptr;
        const bool isChoice = qobject_cast<QAbstractButton*>(c) && !qobject_cast<QPushButton*>(c);
        if (!isLabel && !isChoice) continue;
        const std::string name(entry.name);
        const QRect r(c->mapTo(&dlg, QPoint(0, 0)), c->size());
        ASSERT_TRUE(shot.rect().contains(r)) << name;
        EXPECT_GT(InkInRect(shot, r), 20) << name << ": no caption drawn";
        // Text that runs on past its control is cut at the control's edge: the far edge of
        // the caption's side and the bottom row stay clear of ink.
        const bool textOnTheRight =
            ((entry.details & kAlignRight) && isLabel) || (entry.details & kBoxRight);
        const int edge = textOnTheRight ? r.left() : r.right();
        EXPECT_EQ(InkInColumn(shot, edge, r.top(), r.bottom()), 0) << name << ": cut at the side";
        int bottomInk = 0;
        for (int x = r.left(); x <= r.right(); ++x) bottomInk += IsInk(shot.pixel(x, r.bottom()));
        EXPECT_EQ(bottomInk, 0) << name << ": cut at the bottom";
    }
}

}  // namespace
}  // namespace tarnwick
