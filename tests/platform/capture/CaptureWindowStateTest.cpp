// The capture window's one state: what its queries say inside its own work, and a window
// destroyed while that work runs a nested event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/MessageBoxes.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"

namespace tarnwick {
namespace {

// Processes events until `done` holds; false if it does not within a generous deadline.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Message boxes that run `onShow` while the box is up, then answer OK.
class ActingBoxes : public MessageBoxes {
public:
    MsgAnswer show(const QString&, const QString&, MsgIcon, MsgButtons) override {
        if (onShow) onShow();
        return MsgAnswer::Ok;
    }
    std::function<void()> onShow;
};

struct Camera {
    Camera() {
        service = std::make_unique<CaptureService>(
            nullptr, &boxes,
            std::vector<DriverEntry>{DriverEntry{
                "cam", "1", [] { return std::make_unique<TestCameraDriver>(nullptr); }}});
        window = new CaptureWindow(*service, &parent);
        EXPECT_TRUE(window->driverConnect(0));
        window->setPreview(false);
        window->setCaptureFile(dir.filePath(QStringLiteral("STATE.AVI")).toStdString());
    }
    ~Camera() {
        if (window) window->destroyWindow();
    }
    void Setup(DWORD frames, bool ask) {
        CAPTUREPARMS p;
        p.dwRequestMicroSecPerFrame = 0;
        p.fMakeUserHitOKToCapture = ask ? 1 : 0;
        p.dwIndexSize = frames;
        p.wPercentDropForError = 100;
        window->setCaptureSetup(p);
    }

    QTemporaryDir dir;
    ActingBoxes boxes;
    std::unique_ptr<CaptureService> service;
    QWidget parent;
    QPointer<CaptureWindow> window;
};

TEST(CaptureWindowState, TheQueriesNameTheWorkThatRuns) {
    Camera cam;
    std::vector<bool> announced;
    QObject::connect(cam.window, &CaptureWindow::capturingChanged,
                     [&announced](bool on) { announced.push_back(on); });
    std::vector<CaptureActivity> inStream;
    cam.window->setVideoStreamCallback([&inStream](CaptureWindow* w, VIDEOHDR*) {
        inStream.push_back(w->activity());
        EXPECT_TRUE(w->isCapturing());
        EXPECT_TRUE(w->isInCallback());
        // Nothing else starts inside a sequence.
        EXPECT_FALSE(w->grabFrameNoStop());
        EXPECT_FALSE(w->driverConnect(0));
        return 1;
    });
    CaptureActivity inGrab = CaptureActivity::Idle;
    cam.window->setFrameCallback([&inGrab](CaptureWindow* w, VIDEOHDR*) {
        inGrab = w->activity();
        EXPECT_FALSE(w->isCapturing());
        return 1;
    });
    EXPECT_EQ(cam.window->activity(), CaptureActivity::Idle);
    EXPECT_TRUE(cam.window->grabFrameNoStop());
    EXPECT_EQ(inGrab, CaptureActivity::GrabCallback);
    cam.Setup(3, false);
    EXPECT_TRUE(cam.window->captureSequence());
    EXPECT_EQ(inStream, std::vector<CaptureActivity>(3, CaptureActivity::SequenceCallback));
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
    EXPECT_EQ(cam.window->activity(), CaptureActivity::Idle);
    EXPECT_FALSE(cam.window->isBusy());
}

// The question before a sequence runs an event loop in which the program may close: the window
// goes once the question has returned, and nothing is recorded.
TEST(CaptureWindowState, DestroyedWhileTheStartQuestionIsShown) {
    Camera cam;
    cam.Setup(3, true);
    CaptureActivity whileAsked = CaptureActivity::Idle;
    cam.boxes.onShow = [&cam, &whileAsked] {
        whileAsked = cam.window->activity();
        cam.window->destroyWindow();
        // Still there while its work is on the stack, but no longer shown.
        EXPECT_FALSE(cam.window.isNull());
        EXPECT_EQ(cam.window->activity(), CaptureActivity::Closing);
    };
    EXPECT_FALSE(cam.window->captureSequence());
    EXPECT_EQ(whileAsked, CaptureActivity::Asking);
    EXPECT_TRUE(WaitFor([&cam] { return cam.window.isNull(); }));
    EXPECT_FALSE(QFileInfo::exists(cam.dir.filePath(QStringLiteral("STATE.AVI"))));
}

// Destroyed from inside a grab's frame callback: the grab returns, then the window goes.
TEST(CaptureWindowState, DestroyedInsideAGrabsCallback) {
    Camera cam;
    cam.window->setFrameCallback([](CaptureWindow* w, VIDEOHDR*) {
        w->destroyWindow();
        // Its work still runs: nothing new starts.
        EXPECT_FALSE(w->grabFrameNoStop());
        return 1;
    });
    cam.window->grabFrameNoStop();
    EXPECT_TRUE(WaitFor([&cam] { return cam.window.isNull(); }));
}

// A source whose next frame is always there, so that a sequence asking for more frames than it
// can write is always late and never waits for one.
class AlwaysReadyDriver : public CaptureDriver {
public:
    QString name() const override { return QStringLiteral("ready"); }
    QString version() const override { return QStringLiteral("1"); }
    void open() override { open_ = true; }
    void close() override { open_ = started_ = false; }
    bool isOpen() const override { return open_; }
    std::vector<FrameSize> frameSizes() const override { return {FrameSize{8, 8}}; }
    DibFormat format() const override { return kFormat; }
    bool setFormat(const DibFormat& f) override {
        return f.width == kFormat.width && f.height == kFormat.height &&
               f.bitCount == kFormat.bitCount;
    }
    double frameRate() const override { return 1000; }
    void setPacing(Pacing) override {}
    void start() override { started_ = true; }
    void stop() override { started_ = false; }
    bool isStarted() const override { return started_; }
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds) override {
        out = DriverFrame{};
        out.data = pixels_.data();
        out.bytes = static_cast<std::uint32_t>(pixels_.size());
        out.number = next_++;
        return FrameWait::Frame;
    }
    void setFrameReadyNotifier(std::function<void()>) override {}
    QString lastError() const override { return {}; }

private:
    static constexpr DibFormat kFormat{8, 8, 24};
    std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(kFormat.imageBytes(), 90);
    std::uint64_t next_ = 0;
    bool open_ = false;
    bool started_ = false;
};

// A capture slower than its frame rate still reads its abort button: the click that waits in
// the queue when the sequence begins ends it, long before its frame limit.
TEST(CaptureWindowState, AClickAbortsASequenceThatIsAlwaysLate) {
    QTemporaryDir dir;
    CaptureService service(
        nullptr, nullptr,
        std::vector<DriverEntry>{
            DriverEntry{"ready", "1", [] { return std::make_unique<AlwaysReadyDriver>(); }}});
    QWidget parent;
    auto* window = new CaptureWindow(service, &parent);
    ASSERT_TRUE(window->driverConnect(0));
    window->setPreview(false);
    window->setCaptureFile(dir.filePath(QStringLiteral("LATE.AVI")).toStdString());
    constexpr DWORD kLimit = 20000;
    CAPTUREPARMS p;
    p.dwRequestMicroSecPerFrame = 1;
    p.fMakeUserHitOKToCapture = 0;
    p.dwIndexSize = kLimit;
    p.wPercentDropForError = 100;
    p.fAbortLeftMouse = 1;
    window->setCaptureSetup(p);
    QCoreApplication::postEvent(
        window, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    window->captureSequence();
    EXPECT_FALSE(window->isCapturing());
    EXPECT_LT(window->status().dwCurrentVideoFrame, kLimit);
    window->destroyWindow();
}

}  // namespace
}  // namespace tarnwick
