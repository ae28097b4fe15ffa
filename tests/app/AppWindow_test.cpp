// The real program on a real X server: it starts with an empty settings folder, shows the live
// test-camera picture in its window with the red watch box around it, and the picture moves.
//
// The program runs on a private Xvfb display of its own, so that no other window can get in
// the way of the screenshots. The screenshots are taken by this test program itself, started
// again as a child connected to that display (the GrabScreen helper below).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <optional>

#include "AppTestSupport.h"

namespace {

using tarnwick::testing::PrivateDisplay;

const char* kGrabEnv = "TARNWICK_GRAB_TO";

// Helper mode: with TARNWICK_GRAB_TO set, grabs the whole screen into that PNG file.
TEST(AppWindow, GrabScreen) {
    const char* out = std::getenv(kGrabEnv);
    if (out == nullptr) GTEST_SKIP() << "screenshot helper, run by AppWindow.ShowsTheLivePicture";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->grabWindow(0).toImage().save(QString::fromLocal8Bit(out), "PNG"));
}

bool IsRed(QRgb p) {
    return qRed(p) >= 250 && qGreen(p) <= 5 && qBlue(p) <= 5;
}

// The watch box drawn on the screen: its outer rectangle, found from its red edge lines.
std::optional<QRect> FindRedBox(const QImage& img) {
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0, best = 0, bestEnd = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = IsRed(img.pixel(x, y)) ? run + 1 : 0;
            if (run > best) best = run, bestEnd = x;
        }
        if (best >= 100) {
            if (top < 0) {
                top = y;
                left = bestEnd - best + 1;
                right = bestEnd;
            }
            bottom = y;
        }
    }
    if (top < 0 || bottom <= top) return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class AppWindowTest : public ::testing::Test {
protected:
    QProcessEnvironment EnvFor(const QString& display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.remove(QLatin1String(kGrabEnv));
        return env;
    }

    QImage Grab(const QString& display, const QString& name) {
        QString file = dir.filePath(name);
        QProcess grab;
        QProcessEnvironment env = EnvFor(display);
        env.insert(QLatin1String(kGrabEnv), file);
        grab.setProcessEnvironment(env);
        grab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        grab.setStandardOutputFile(QProcess::nullDevice());
        grab.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=AppWindow.GrabScreen")});
        if (!grab.waitForFinished(20000) || grab.exitCode() != 0) return {};
        QImage img(file);
        if (const char* keep = std::getenv("TARNWICK_SHOTS_DIR"))
            img.save(QDir(QString::fromLocal8Bit(keep)).filePath(name));
        return img.convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
};

TEST_F(AppWindowTest, ShowsTheLivePicture) {
    ASSERT_TRUE(dir.isValid());
    const QString program = tarnwick::testing::ProgramPath();
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();

    PrivateDisplay display;
    ASSERT_TRUE(display.Start()) << "Xvfb could not be started";

    QProcess app;
    app.setProcessEnvironment(EnvFor(display.name()));
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program, {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // Wait for the window: the watch box's red outline appears around the picture.
    QImage first;
    std::optional<QRect> box;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && app.state() == QProcess::Running) {
        first = Grab(display.name(), QStringLiteral("shot1.png"));
        if (!first.isNull() && (box = FindRedBox(first))) break;
        QThread::msleep(300);
    }
    ASSERT_EQ(app.state(), QProcess::Running) << "the program ended early";
    ASSERT_TRUE(box.has_value()) << "no red watch box on the screen";
    // The next screenshot that shows another picture inside the box (a live picture changes).
    QImage second;
    const QRect picture = box->adjusted(1, 1, -1, -1);
    const bool moved = tarnwick::testing::WaitUntil([&] {
        second = Grab(display.name(), QStringLiteral("shot2.png"));
        return !second.isNull() && second.size() == first.size() &&
               second.copy(picture) != first.copy(picture);
    });
    ASSERT_TRUE(moved) << "the picture did not change";

    app.terminate();
    if (!app.waitForFinished(5000)) app.kill();

    // The box surrounds the whole 640 x 480 picture, which sits below the menu bar of a window
    // at the screen's top-left corner (no window manager: no frame).
    EXPECT_EQ(box->size(), QSize(640, 480));
    EXPECT_EQ(box->left(), 0);
    EXPECT_GT(box->top(), 0);
    EXPECT_LT(box->top(), 60);

    // Inside the picture (within the box lines) the two screenshots differ; outside not at all.
    QRect inside = box->adjusted(1, 1, -1, -1);
    long changedInside = 0, changedOutside = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            bool differs = first.pixel(x, y) != second.pixel(x, y);
            if (!differs) continue;
            if (inside.contains(x, y))
                ++changedInside;
            else
                ++changedOutside;
        }
    }
    EXPECT_GT(changedInside, inside.width() * inside.height() / 10);
    EXPECT_EQ(changedOutside, 0);
    // The outline is still there on the second screenshot.
    auto again = FindRedBox(second);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *box);
}

}  // namespace
