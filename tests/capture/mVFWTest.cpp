#include "capture/mVFW.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "core/AppError.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::probeVideo;

// Processes events until `done` holds; false if it does not within a generous deadline.
bool waitFor(const std::function<bool()>& done, int deadlineMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // What the event loop would delete on its next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The test camera that fails like an unplugged device after a number of frames.
class FailingCamera : public TestCameraDriver {
public:
    FailingCamera(TestCameraScene s, int framesBeforeFailure)
        : TestCameraDriver(nullptr, s), left_(framesBeforeFailure) {}
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) override {
        if (left_ <= 0) return FrameWait::Failed;
        const FrameWait r = TestCameraDriver::nextFrame(out, timeout);
        if (r == FrameWait::Frame) --left_;
        return r;
    }
    QString lastError() const override { return QStringLiteral("/dev/video7: No such device"); }

private:
    int left_;
};

// Each frame comes right after the reader has looked and found none: the moment just before a
// wait for the frame is armed.
class LateFrames : public CaptureDriver {
public:
    QString name() const override { return QStringLiteral("Late frames"); }
    QString version() const override { return QStringLiteral("1.0"); }
    void open() override {}
    void close() override {}
    bool isOpen() const override { return true; }
    std::vector<FrameSize> frameSizes() const override { return {{64, 48}}; }
    DibFormat format() const override { return {64, 48, 24}; }
    bool setFormat(const DibFormat&) override { return false; }
    double frameRate() const override { return 25; }
    void setPacing(Pacing) override {}
    void start() override { started_ = true; }
    void stop() override { started_ = false; }
    bool isStarted() const override { return started_; }
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds) override {
        if (ready_) {
            ready_ = false;
            out.data = pixels_.data();
            out.bytes = static_cast<std::uint32_t>(pixels_.size());
            out.number = number_++;
            return FrameWait::Frame;
        }
        ready_ = true;
        if (notify_) notify_();
        return FrameWait::Timeout;
    }
    void setFrameReadyNotifier(std::function<void()> notify) override {
        notify_ = std::move(notify);
    }
    QString lastError() const override { return {}; }

private:
    bool started_ = false;
    bool ready_ = false;
    std::uint64_t number_ = 0;
    std::vector<std::uint8_t> pixels_ =
        std::vector<std::uint8_t>(DibFormat{64, 48, 24}.imageBytes());
    std::function<void()> notify_;
};

struct Events {
    std::vector<std::pair<int, QString>> status;
    std::vector<std::pair<int, QString>> errors;
};

class CaptureOps : public ::testing::Test {
protected:
    void SetUp() override {
        scene.framesPerSecond = 50;
        std::vector<DriverEntry> drivers;
        drivers.push_back({TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
                           [this] { return std::make_unique<TestCameraDriver>(nullptr, scene); }});
        drivers.push_back(unavailableDriverEntry("Broken camera", "1.0"));
        drivers.push_back({"Failing camera", "1.0",
                           [this] { return std::make_unique<FailingCamera>(scene, failAfter); }});
        drivers.push_back({"Late frames", "1.0", [] { return std::make_unique<LateFrames>(); }});
        service = std::make_unique<CaptureService>(nullptr, &boxes, std::move(drivers));
        parent = std::make_unique<QWidget>();
        parent->resize(800, 600);
        hwnd = capCreateCaptureWindowA(*service, "Capture", WS_CHILD | WS_VISIBLE, 0, 0, 160, 120,
                                       parent.get(), 0);
        ASSERT_NE(hwnd, nullptr);
        capSetCallbackOnStatus(hwnd, [this](CaptureWindow*, int n, const QString& t) {
            events.status.emplace_back(n, t);
            return 1;
        });
        capSetCallbackOnError(hwnd, [this](CaptureWindow*, int n, const QString& t) {
            events.errors.emplace_back(n, t);
            return 1;
        });
    }
    void TearDown() override {
        capDestroyCaptureWindow(hwnd);
        parent.reset();
    }

    void connectCamera() { ASSERT_TRUE(capDriverConnect(hwnd, 0)); }

    // Sets the capture file and parameters for a sequence of `fps` frames per second.
    CAPTUREPARMS sequenceParms(int fps) {
        CAPTUREPARMS p{};
        EXPECT_TRUE(capCaptureGetSetup(hwnd, &p, sizeof p));
        p.dwRequestMicroSecPerFrame = static_cast<DWORD>(1000000 / fps);
        p.fMakeUserHitOKToCapture = 0;
        p.fYield = 0;
        p.fAbortLeftMouse = 0;
        p.fAbortRightMouse = 0;
        p.vKeyAbort = 0;
        p.fLimitEnabled = 0;
        p.wTimeLimit = 0;
        p.dwIndexSize = 34952;
        // Frames dropped on a busy machine are no failure here.
        p.wPercentDropForError = 100;
        return p;
    }
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    void setFile(const QString& path) {
        ASSERT_TRUE(capFileSetCaptureFile(hwnd, path.toUtf8().constData()));
    }

    TestCameraScene scene;
    int failAfter = 3;
    tarnwick::testing::RecordingMessageBoxes boxes;
    std::unique_ptr<CaptureService> service;
    std::unique_ptr<QWidget> parent;
    QPointer<CaptureWindow> hwnd;
    Events events;
    QTemporaryDir dir;
};

TEST(CaptureOpsNoWindow, EveryOperationFailsWithoutAWindow) {
    CaptureService service(nullptr, nullptr, {});
    QWidget parent;
    EXPECT_EQ(capCreateCaptureWindowA(service, "x", WS_CHILD, 0, 0, 160, 120, nullptr, 0), nullptr);
    EXPECT_EQ(capCreateCaptureWindowA(service, "x", WS_VISIBLE, 0, 0, 160, 120, &parent, 0),
              nullptr);
    CAPSTATUS st;
    CAPTUREPARMS p;
    CAPDRIVERCAPS caps;
    BITMAPINFOHEADER bi;
    char buf[16];
    EXPECT_FALSE(capDriverConnect(nullptr, 0));
    EXPECT_FALSE(capGetStatus(nullptr, &st, sizeof st));
    EXPECT_FALSE(capCaptureGetSetup(nullptr, &p, sizeof p));
    EXPECT_FALSE(capDriverGetCaps(nullptr, &caps, sizeof caps));
    EXPECT_EQ(capGetVideoFormatSize(nullptr), 0);
    EXPECT_EQ(capGetVideoFormat(nullptr, &bi, sizeof bi), 0);
    EXPECT_FALSE(capGrabFrameNoStop(nullptr));
    EXPECT_FALSE(capCaptureSequence(nullptr));
    EXPECT_FALSE(capFileGetCaptureFile(nullptr, buf, sizeof buf));
    EXPECT_FALSE(capPreview(nullptr, true));
    EXPECT_FALSE(capEditCopy(nullptr));
    // No drivers at all: nothing is described.
    char name[128], version[128];
    EXPECT_FALSE(capGetDriverDescriptionA(service, 0, name, 128, version, 128));
}

TEST(CaptureOpsNoWindow, DriverDescriptionsForTheFirstNineIndices) {
    std::vector<DriverEntry> list;
    for (int i = 0; i < 11; ++i) {
        list.push_back(unavailableDriverEntry(QStringLiteral("Camera number %1").arg(i), "2.5"));
    }
    CaptureService service(nullptr, nullptr, std::move(list));
    char name[128], version[128];
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(capGetDriverDescriptionA(service, i, name, 128, version, 128));
        EXPECT_EQ(std::string(name), "Camera number " + std::to_string(i));
        EXPECT_STREQ(version, "2.5");
    }
    EXPECT_FALSE(capGetDriverDescriptionA(service, 9, name, 128, version, 128));
    EXPECT_FALSE(capGetDriverDescriptionA(service, -1, name, 128, version, 128));
    char small[7];
    ASSERT_TRUE(capGetDriverDescriptionA(service, 3, small, sizeof small, version, 128));
    EXPECT_STREQ(small, "Camera");
}

TEST(CaptureOpsNoWindow, SystemDriversEndWithTestCameraAndFileDriver) {
    const auto list = systemCaptureDrivers(nullptr);
    ASSERT_GE(list.size(), 2u);
    ASSERT_LE(list.size(), 9u);
    EXPECT_EQ(list[list.size() - 2].name, "Built-in test camera");
    EXPECT_EQ(list.back().name, "Video file or stream");
}

TEST_F(CaptureOps, ConnectFailureLeavesTheWindowWithoutDriver) {
    EXPECT_FALSE(capDriverConnect(hwnd, 1));
    EXPECT_FALSE(capDriverConnect(hwnd, 5));
    EXPECT_EQ(capGetVideoFormatSize(hwnd), 0);
    CAPDRIVERCAPS caps;
    EXPECT_FALSE(capDriverGetCaps(hwnd, &caps, sizeof caps));
    EXPECT_FALSE(capGrabFrameNoStop(hwnd));
    EXPECT_FALSE(capCaptureSequence(hwnd));
    CAPSTATUS st;
    ASSERT_TRUE(capGetStatus(hwnd, &st, sizeof st));
    EXPECT_EQ(st.uiImageWidth, 0u);
}

TEST_F(CaptureOps, ConnectedTestCameraReportsCapsFormatAndStatus) {
    connectCamera();
    CAPDRIVERCAPS caps;
    ASSERT_TRUE(capDriverGetCaps(hwnd, &caps, 44));
    EXPECT_EQ(caps.fHasOverlay, 0);
    EXPECT_EQ(caps.fHasDlgVideoSource, 1);
    EXPECT_EQ(caps.fHasDlgVideoFormat, 1);
    EXPECT_EQ(caps.fHasDlgVideoDisplay, 0);
    EXPECT_EQ(capGetVideoFormatSize(hwnd), 40);
    BITMAPINFOHEADER bi;
    ASSERT_EQ(capGetVideoFormat(hwnd, &bi, 40), 40);
    EXPECT_EQ(bi.biWidth, 640);
    EXPECT_EQ(bi.biHeight, 480);
    EXPECT_EQ(bi.biPlanes, 1);
    EXPECT_EQ(bi.biBitCount, 24);
    EXPECT_EQ(bi.biCompression, 0u);
    EXPECT_TRUE(capPreviewRate(hwnd, 40));
    EXPECT_TRUE(capPreview(hwnd, true));
    EXPECT_FALSE(capOverlay(hwnd, true));
    CAPSTATUS st;
    ASSERT_TRUE(capGetStatus(hwnd, &st, 76));
    EXPECT_EQ(st.uiImageWidth, 640u);
    EXPECT_EQ(st.uiImageHeight, 480u);
    EXPECT_EQ(st.fLiveWindow, 1);
    EXPECT_EQ(st.fCapturingNow, 0);
    // Invalid formats are refused and change nothing.
    BITMAPINFOHEADER bad = bi;
    bad.biCompression = 1;
    EXPECT_FALSE(capSetVideoFormat(hwnd, &bad, 40));
    bad = bi;
    bad.biBitCount = 12;
    EXPECT_FALSE(capSetVideoFormat(hwnd, &bad, 40));
    EXPECT_TRUE(capDriverDisconnect(hwnd));
    EXPECT_EQ(capGetVideoFormatSize(hwnd), 0);
}

struct FrameCase {
    int bitCount;
    int width;
    int height;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << "x" << c.bitCount;
}

class CaptureFrames : public CaptureOps, public ::testing::WithParamInterface<FrameCase> {};

// A grabbed frame reaches the frame callback as a bottom-up DIB of the chosen format.
TEST_P(CaptureFrames, GrabbedFrameHasTheChosenFormat) {
    const FrameCase c = GetParam();
    scene.noise = 0;  // the picture is then the same in every frame
    scene.crossingPeriodSeconds = 0;
    connectCamera();
    BITMAPINFOHEADER bi = DibFormat{c.width, c.height, c.bitCount}.header();
    ASSERT_TRUE(capSetVideoFormat(hwnd, &bi, 40));
    BITMAPINFOHEADER got;
    capGetVideoFormat(hwnd, &got, 40);
    EXPECT_EQ(got.biBitCount, c.bitCount);
    EXPECT_EQ(got.biWidth, c.width);
    std::vector<std::uint8_t> pixels;
    int calls = 0;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow* w, VIDEOHDR* h) {
        EXPECT_EQ(w, hwnd);
        pixels.assign(h->lpData, h->lpData + h->dwBytesUsed);
        ++calls;
        return 1;
    });
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    ASSERT_EQ(calls, 1);  // done on return
    const DibFormat f{c.width, c.height, c.bitCount};
    ASSERT_EQ(pixels.size(), f.imageBytes());
    std::vector<std::uint8_t> ref(static_cast<std::size_t>(c.width) * c.height * 3);
    renderTestCameraFrame(scene, {c.width, c.height}, 0, ref.data(), c.width * 3);
    for (int y : {0, c.height / 2, c.height - 1}) {
        const std::uint8_t* row = f.topRow(pixels.data(), y);
        for (int x : {0, c.width / 3, c.width - 1}) {
            const std::uint8_t* r = &ref[(static_cast<std::size_t>(y) * c.width + x) * 3];
            if (c.bitCount == 24) {
                EXPECT_EQ(std::memcmp(row + x * 3, r, 3), 0) << x << "," << y;
            } else if (c.bitCount == 32) {
                EXPECT_EQ(std::memcmp(row + x * 4, r, 3), 0) << x << "," << y;
                EXPECT_EQ(row[x * 4 + 3], 0);
            } else {
                EXPECT_NEAR(row[x], 0.114 * r[0] + 0.587 * r[1] + 0.299 * r[2], 2);
            }
        }
    }
    CAPSTATUS st;
    capGetStatus(hwnd, &st, sizeof st);
    EXPECT_EQ(st.uiImageWidth, static_cast<UINT>(c.width));
    // The window shows the frame, unscaled.
    EXPECT_EQ(hwnd->currentImage().size(), QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureFrames,
                         ::testing::Values(FrameCase{24, 640, 480}, FrameCase{32, 320, 240},
                                           FrameCase{8, 322, 240}));

TEST_F(CaptureOps, TwoGrabsGiveTwoDifferentFrames) {
    connectCamera();
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<DWORD> times;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow*, VIDEOHDR* h) {
        frames.emplace_back(h->lpData, h->lpData + h->dwBytesUsed);
        times.push_back(h->dwTimeCaptured);
        return 1;
    });
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_GT(times[1], times[0]);
    // Removing the callback: grabs go on, nothing is called.
    capSetCallbackOnFrame(hwnd, {});
    EXPECT_TRUE(capGrabFrame(hwnd));
    EXPECT_EQ(frames.size(), 2u);
    CAPSTATUS st;
    capGetStatus(hwnd, &st, sizeof st);
    EXPECT_EQ(st.fLiveWindow, 0);  // capGrabFrame stops the preview
}

TEST_F(CaptureOps, PreviewNeverDeliversAFrameTwice) {
    connectCamera();  // 50 frames per second
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint64_t> numbers;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow* w, VIDEOHDR* h) {
        std::uint64_t x = 1469598103934665603ull;
        for (DWORD i = 0; i < h->dwBytesUsed; i += 61) x = (x ^ h->lpData[i]) * 1099511628211ull;
        hashes.push_back(x);
        numbers.push_back(w->lastFrame().number);
        return 1;
    });
    ASSERT_TRUE(capPreviewRate(hwnd, 2));  // ticks far more often than frames come
    ASSERT_TRUE(capPreview(hwnd, true));
    // Many more ticks than frames pass meanwhile.
    EXPECT_TRUE(waitFor([&] { return hashes.size() >= 15; }));
    capPreview(hwnd, false);
    // Each frame of the camera comes once: its numbers rise, and no picture repeats.
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]) << i;
    EXPECT_EQ(std::set<std::uint64_t>(hashes.begin(), hashes.end()).size(), hashes.size());
}

struct SequenceCase {
    const char* encoder;
    const char* codec;
    int fps;
    int seconds;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.codec << " " << c.fps << " fps " << c.seconds << " s";
}

class CaptureSequence : public CaptureOps, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CaptureSequence, TimedSequenceWritesAnAviThatFfprobeReads) {
    const SequenceCase c = GetParam();
    connectCamera();
    capPreview(hwnd, true);
    hwnd->setCompression({c.encoder, 75});
    setFile(file("seq.avi"));
    CAPTUREPARMS p = sequenceParms(c.fps);
    p.fLimitEnabled = 1;
    p.wTimeLimit = static_cast<UINT>(c.seconds);
    p.wPercentDropForError = 10;
    ASSERT_TRUE(capCaptureSetSetup(hwnd, &p, 96));
    int streamed = 0;
    bool capturingInCallback = false;
    capSetCallbackOnVideoStream(hwnd, [&](CaptureWindow* w, VIDEOHDR*) {
        CAPSTATUS st;
        capGetStatus(w, &st, sizeof st);
        capturingInCallback = st.fCapturingNow != 0;
        ++streamed;
        return 1;
    });
    // Fails exactly when a busy machine dropped more than 10 % of the ticks (reported below).
    const bool ok = capCaptureSequence(hwnd);
    EXPECT_EQ(ok, events.errors.empty());
    EXPECT_TRUE(capturingInCallback);
    const auto probe = probeVideo(file("seq.avi"));
    EXPECT_EQ(probe.value("codec_name"), c.codec);
    EXPECT_EQ(probe.value("width"), "640");
    EXPECT_EQ(probe.value("height"), "480");
    EXPECT_EQ(probe.value("r_frame_rate"), QStringLiteral("%1/1").arg(c.fps));
    const int frames = probe.value("nb_read_frames").toInt();
    EXPECT_EQ(frames, streamed);
    CAPSTATUS st;
    capGetStatus(hwnd, &st, sizeof st);
    // Every tick of the sequence gives a frame, or a dropped one on a busy machine.
    EXPECT_EQ(static_cast<int>(st.dwCurrentVideoFrame + st.dwCurrentVideoFramesDropped),
              c.fps * c.seconds);
    EXPECT_GE(frames, c.fps * c.seconds / 2);
    EXPECT_EQ(st.fCapturingNow, 0);
    EXPECT_EQ(st.dwCurrentVideoFrame, static_cast<DWORD>(frames));
    EXPECT_EQ(st.fLiveWindow, 1);  // preview comes back
    ASSERT_FALSE(events.status.empty());
    EXPECT_EQ(events.status.front().first, IDS_CAP_BEGIN);
    EXPECT_EQ(events.status.back().first, IDS_CAP_END);
    // The only error a busy machine may cause is the report of the ticks it dropped.
    for (const auto& [number, text] : events.errors) {
        EXPECT_TRUE(number == IDS_CAP_RECORDING_ERROR && st.dwCurrentVideoFramesDropped > 0)
            << number << " " << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CaptureSequence,
                         ::testing::Values(SequenceCase{"", "rawvideo", 5, 3},
                                           SequenceCase{"mjpeg", "mjpeg", 10, 1}));

TEST_F(CaptureOps, StopFromTheStreamCallbackEndsRightAfterIt) {
    connectCamera();
    setFile(file("stop.avi"));
    CAPTUREPARMS p = sequenceParms(25);
    capCaptureSetSetup(hwnd, &p, sizeof p);
    int calls = 0;
    capSetCallbackOnVideoStream(hwnd, [&](CaptureWindow* w, VIDEOHDR*) {
        if (++calls == 3) capCaptureStop(w);
        QCoreApplication::processEvents();  // as the detector does inside its callback
        return 1;
    });
    EXPECT_TRUE(capCaptureSequence(hwnd));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(probeVideo(file("stop.avi")).value("nb_read_frames"), "3");
    EXPECT_FALSE(capCaptureStop(hwnd));  // nothing runs any more
}

TEST_F(CaptureOps, IndexSizeLimitsTheFrames) {
    connectCamera();
    setFile(file("index.avi"));
    CAPTUREPARMS p = sequenceParms(25);
    p.dwIndexSize = 4;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    EXPECT_TRUE(capCaptureSequence(hwnd));
    EXPECT_EQ(probeVideo(file("index.avi")).value("nb_read_frames"), "4");
}

// Rate 0: every frame of the source, and the file has the source's rate.
TEST_F(CaptureOps, RateZeroRecordsAtTheSourceRate) {
    connectCamera();  // 50 frames per second
    setFile(file("rate0.avi"));
    CAPTUREPARMS p = sequenceParms(25);
    p.dwRequestMicroSecPerFrame = 0;
    p.dwIndexSize = 5;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    EXPECT_TRUE(capCaptureSequence(hwnd));
    const auto probe = probeVideo(file("rate0.avi"));
    EXPECT_EQ(probe.value("nb_read_frames"), "5");
    EXPECT_EQ(probe.value("r_frame_rate"), "50/1");
}

// Preview wakes the window for frames that the preview has taken already; a sequence at the
// source's rate takes such a wake-up only as a hint and waits on for the next frame.
TEST_F(CaptureOps, RateZeroSequenceWithPreviewOnRecordsEveryTime) {
    connectCamera();  // 50 frames per second
    ASSERT_TRUE(capPreviewRate(hwnd, 40));
    ASSERT_TRUE(capPreview(hwnd, true));
    CAPTUREPARMS p = sequenceParms(25);
    p.dwRequestMicroSecPerFrame = 0;
    p.dwIndexSize = 10;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    int previewed = 0;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow*, VIDEOHDR*) {
        ++previewed;
        return 1;
    });
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        events = {};
        setFile(file("rate0preview.avi"));
        EXPECT_TRUE(capCaptureSequence(hwnd));
        EXPECT_TRUE(events.errors.empty()) << events.errors.front().second.toStdString();
        EXPECT_EQ(probeVideo(file("rate0preview.avi")).value("nb_read_frames"), "10");
        // Preview shows a frame in between, as it does between the detector's recordings.
        const int before = previewed;
        EXPECT_TRUE(waitFor([&] { return previewed > before; }));
    }
}

// A frame that arrives after the window looked and before it began to wait still ends the
// wait at once: within a one-second sequence every such frame is taken (an unarmed wait would
// sleep the whole 2 s of a missing frame and capture none or one).
TEST_F(CaptureOps, FrameArrivingBeforeTheWaitIsArmedIsTakenAtOnce) {
    ASSERT_TRUE(capDriverConnect(hwnd, 3));
    setFile(file("late.avi"));
    CAPTUREPARMS p = sequenceParms(25);
    p.dwRequestMicroSecPerFrame = 0;
    p.fLimitEnabled = 1;
    p.wTimeLimit = 1;
    p.dwIndexSize = 5;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    EXPECT_TRUE(capCaptureSequence(hwnd));
    CAPSTATUS st;
    capGetStatus(hwnd, &st, sizeof st);
    EXPECT_EQ(st.dwCurrentVideoFrame, 5u);
    EXPECT_TRUE(events.errors.empty());
}

// The abort key and the mouse buttons end a sequence when the parameters say so.
TEST_F(CaptureOps, AbortKeyAndMouseButtonsEndTheSequence) {
    connectCamera();
    struct Case {
        const char* name;
        std::function<void(CAPTUREPARMS&)> arm;
        std::function<QEvent*()> event;
        bool aborts;
    };
    const QPointF at(5, 5);
    const std::vector<Case> cases = {
        {"escape", [](CAPTUREPARMS& p) { p.vKeyAbort = 27; },
         [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }, true},
        {"letter key", [](CAPTUREPARMS& p) { p.vKeyAbort = 'Q'; },
         [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier); }, true},
        {"other key", [](CAPTUREPARMS& p) { p.vKeyAbort = 27; },
         [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier); }, false},
        {"left mouse", [](CAPTUREPARMS& p) { p.fAbortLeftMouse = 1; },
         [at] {
             return new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier);
         },
         true},
        {"right mouse not armed", [](CAPTUREPARMS& p) { p.fAbortLeftMouse = 1; },
         [at] {
             return new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::RightButton,
                                    Qt::RightButton, Qt::NoModifier);
         },
         false},
    };
    // A sequence left alone ends after this many frames (a count, so a busy machine that drops
    // frames does not end it early).
    constexpr int kFrames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFile(file("abort.avi"));
        CAPTUREPARMS p = sequenceParms(10);
        p.dwIndexSize = kFrames;
        c.arm(p);
        capCaptureSetSetup(hwnd, &p, sizeof p);
        int calls = 0;
        capSetCallbackOnVideoStream(hwnd, [&](CaptureWindow* w, VIDEOHDR*) {
            if (++calls == 2) QCoreApplication::postEvent(w, c.event());
            return 1;
        });
        EXPECT_TRUE(capCaptureSequence(hwnd));
        const int written = probeVideo(file("abort.avi")).value("nb_read_frames").toInt();
        EXPECT_EQ(written, calls);
        if (c.aborts) {
            EXPECT_LE(calls, 3);
        } else {
            EXPECT_EQ(calls, kFrames);
        }
    }
}

TEST_F(CaptureOps, ConfirmationPromptCanCancelTheSequence) {
    connectCamera();
    setFile(file("ask.avi"));
    CAPTUREPARMS p = sequenceParms(10);
    p.fMakeUserHitOKToCapture = 1;
    p.dwIndexSize = 2;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    boxes.answers.push_back(MsgAnswer::Cancel);
    EXPECT_FALSE(capCaptureSequence(hwnd));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(file("ask.avi")));
    EXPECT_FALSE(QFileInfo::exists(file("ask.avi")));
    boxes.answers.push_back(MsgAnswer::Ok);
    EXPECT_TRUE(capCaptureSequence(hwnd));
    EXPECT_EQ(probeVideo(file("ask.avi")).value("nb_read_frames"), "2");
}

TEST_F(CaptureOps, UnwritableCaptureFileGivesErrorCallbackAndFalse) {
    connectCamera();
    CAPTUREPARMS p = sequenceParms(10);
    p.dwIndexSize = 20;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    for (const QString& path : {file("missing/dir/x.avi"), QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(path.toStdString());
        events = {};
        setFile(path);
        EXPECT_FALSE(capCaptureSequence(hwnd));
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_TRUE(events.errors[0].second.contains(path))
            << events.errors[0].second.toStdString();
        CAPSTATUS st;
        capGetStatus(hwnd, &st, sizeof st);
        EXPECT_EQ(st.fCapturingNow, 0);
    }
}

// A device that goes away mid-sequence: the error callback says so, the sequence returns false,
// the frames written before stay readable, and the next grab fails.
TEST_F(CaptureOps, LostSourceEndsTheSequenceAndFailsTheNextGrab) {
    failAfter = 4;
    ASSERT_TRUE(capDriverConnect(hwnd, 2));
    setFile(file("lost.avi"));
    CAPTUREPARMS p = sequenceParms(25);
    capCaptureSetSetup(hwnd, &p, sizeof p);
    EXPECT_FALSE(capCaptureSequence(hwnd));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_TRUE(events.errors[0].second.contains("No such device"));
    EXPECT_EQ(probeVideo(file("lost.avi")).value("nb_read_frames"), "4");
    EXPECT_FALSE(capGrabFrameNoStop(hwnd));
    EXPECT_EQ(events.errors.size(), 1u);  // reported once
}

// A callback that throws is stopped at the window: the error callback hears of it, and the
// window goes on grabbing, recording and disconnecting.
TEST_F(CaptureOps, ThrowingCallbacksAreReportedAndTheWindowGoesOn) {
    connectCamera();
    capSetCallbackOnFrame(hwnd, [](CaptureWindow*, VIDEOHDR*) -> int {
        throw AppError(532, "Settings", "Cannot write the settings file");
    });
    EXPECT_TRUE(capGrabFrameNoStop(hwnd));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].first, IDS_CAP_CALLBACK_ERROR);
    EXPECT_EQ(events.errors[0].second, "Cannot write the settings file");
    EXPECT_FALSE(hwnd->isInCallback());

    // From the preview timer.
    int previewCalls = 0;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow*, VIDEOHDR*) -> int {
        if (++previewCalls == 1) throw std::runtime_error("preview callback failed");
        return 1;
    });
    capPreview(hwnd, true);
    EXPECT_TRUE(waitFor([&] { return previewCalls >= 2; }));
    capPreview(hwnd, false);
    ASSERT_EQ(events.errors.size(), 2u);
    EXPECT_EQ(events.errors[1].second, "preview callback failed");

    // From the stream callback of a sequence, which goes on to its end.
    setFile(file("throw.avi"));
    CAPTUREPARMS p = sequenceParms(25);
    p.dwIndexSize = 3;
    capCaptureSetSetup(hwnd, &p, sizeof p);
    capSetCallbackOnVideoStream(hwnd, [](CaptureWindow*, VIDEOHDR*) -> int { throw 7; });
    EXPECT_TRUE(capCaptureSequence(hwnd));
    EXPECT_EQ(probeVideo(file("throw.avi")).value("nb_read_frames"), "3");
    EXPECT_EQ(events.errors.size(), 5u);

    capSetCallbackOnFrame(hwnd, {});
    EXPECT_TRUE(capGrabFrameNoStop(hwnd));
    EXPECT_TRUE(capDriverDisconnect(hwnd));
}

// The window destroyed from inside a stream callback of a real sequence, directly or from an
// event that the callback processes: the sequence ends, the file keeps its frames, and the
// window goes once the sequence has returned.
TEST_F(CaptureOps, DestroyedInsideTheStreamCallbackOfARunningSequence) {
    for (const bool throughEvents : {false, true}) {
        SCOPED_TRACE(throughEvents ? "from a processed event" : "directly");
        if (!hwnd) {
            hwnd = capCreateCaptureWindowA(*service, "Capture", WS_CHILD | WS_VISIBLE, 0, 0, 160,
                                           120, parent.get(), 0);
        }
        connectCamera();
        setFile(file("destroyed.avi"));
        CAPTUREPARMS p = sequenceParms(25);
        capCaptureSetSetup(hwnd, &p, sizeof p);
        int calls = 0;
        QPointer<CaptureWindow> watched = hwnd.data();
        capSetCallbackOnVideoStream(hwnd, [&](CaptureWindow* w, VIDEOHDR*) {
            if (++calls == 3) {
                if (throughEvents) {
                    QTimer::singleShot(0, [w] { capDestroyCaptureWindow(w); });
                } else {
                    capDestroyCaptureWindow(w);
                }
            }
            // As the detector does while recording.
            QCoreApplication::processEvents();
            return 1;
        });
        capCaptureSequence(hwnd);
        if (!throughEvents) {
            EXPECT_EQ(calls, 3);
        }
        EXPECT_TRUE(waitFor([&] { return watched.isNull(); }));
        EXPECT_GE(probeVideo(file("destroyed.avi")).value("nb_read_frames").toInt(), 3);
    }
}

// A new frame size while a frame callback is installed: the owner is told before the first
// frame of the new size reaches the callback, and every header matches the format it announced.
TEST_F(CaptureOps, FormatChangeWithACallbackInstalledIsAnnounced) {
    connectCamera();
    std::vector<std::pair<LONG, LONG>> announced;
    QObject::connect(hwnd.data(), &CaptureWindow::formatChanged,
                     [&](const BITMAPINFOHEADER& before, const BITMAPINFOHEADER& now) {
                         announced.emplace_back(before.biWidth, now.biWidth);
                     });
    BITMAPINFOHEADER expected = hwnd->videoFormat();
    int mismatches = 0;
    int calls = 0;
    capSetCallbackOnFrame(hwnd, [&](CaptureWindow* w, VIDEOHDR* h) {
        ++calls;
        if (h->dwBytesUsed != expected.biSizeImage || w->videoFormat().biWidth != expected.biWidth)
            ++mismatches;
        return 1;
    });
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    BITMAPINFOHEADER smaller = DibFormat{320, 240, 8}.header();
    QObject::connect(hwnd.data(), &CaptureWindow::formatChanged,
                     [&](const BITMAPINFOHEADER&, const BITMAPINFOHEADER& now) { expected = now; });
    ASSERT_TRUE(capSetVideoFormat(hwnd, &smaller, sizeof smaller));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], std::make_pair(LONG{640}, LONG{320}));
    EXPECT_TRUE(hwnd->lastFrame().empty());  // the old frame is forgotten
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(hwnd->lastFrame().header.biWidth, 320);
    EXPECT_EQ(hwnd->lastFrame().bytes, smaller.biSizeImage);
    // The same format again is no change.
    ASSERT_TRUE(capSetVideoFormat(hwnd, &smaller, sizeof smaller));
    EXPECT_EQ(announced.size(), 1u);
}

// Runs only as the child of the test below: records until it is killed.
TEST(CaptureChild, RecordsUntilKilled) {
    const QByteArray target = qgetenv("TARNWICK_CAPTURE_CHILD_FILE");
    if (target.isEmpty()) GTEST_SKIP() << "runs as a child process of KilledWriter";
    std::vector<DriverEntry> drivers;
    drivers.push_back({"cam", "1", [] { return std::make_unique<TestCameraDriver>(nullptr); }});
    CaptureService service(nullptr, nullptr, std::move(drivers));
    QWidget parent;
    CapHwnd w = capCreateCaptureWindowA(service, "c", WS_CHILD, 0, 0, 160, 120, &parent, 0);
    ASSERT_TRUE(capDriverConnect(w, 0));
    capFileSetCaptureFile(w, target.constData());
    CAPTUREPARMS p{};
    capCaptureGetSetup(w, &p, sizeof p);
    p.dwRequestMicroSecPerFrame = 40000;
    p.fLimitEnabled = 1;
    p.wTimeLimit = 60;
    capCaptureSetSetup(w, &p, sizeof p);
    capCaptureSequence(w);
}

TEST(CaptureKilledWriter, KilledWriterLeavesAFileThatFfmpegReads) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("killed.avi"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNWICK_CAPTURE_CHILD_FILE"), target);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CaptureChild.RecordsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const qint64 frameBytes = 640 * 480 * 3;
    // Woken by the file's creation and by each write to it, until six frames are in it.
    QFileSystemWatcher watcher({dir.path()});
    auto enough = [&] {
        if (watcher.files().isEmpty() && QFileInfo::exists(target)) watcher.addPath(target);
        return QFileInfo(target).size() >= 6 * frameBytes;
    };
    QEventLoop wake;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &wake, &QEventLoop::quit);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &wake, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::finished, &wake, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &wake, &QEventLoop::quit);
    deadline.start(120000);
    while (!enough() && deadline.isActive() && child.state() == QProcess::Running) wake.exec();
    child.kill();  // SIGKILL: no chance to finish the file
    child.waitForFinished(10000);
    ASSERT_GE(QFileInfo(target).size(), 6 * frameBytes);
    const auto probe = probeVideo(target);
    EXPECT_EQ(probe.value("codec_name"), "rawvideo");
    EXPECT_EQ(probe.value("width"), "640");
    EXPECT_GE(probe.value("nb_read_frames").toInt(), 5);
}

TEST_F(CaptureOps, LongCaptureFileNameIsKeptWholeAndCutOnlyToTheCallersBuffer) {
    // A path past 128 bytes (Cyrillic letters take two bytes each) is kept as given: cutting
    // it would send the recording to another file than the one chosen.
    const QString longPath =
        QStringLiteral("/tmp/") + QString(100, QChar(0x0416)) + QStringLiteral("/MONITOR.AVI");
    const QByteArray bytes = longPath.toUtf8();
    ASSERT_GT(bytes.size(), 128);
    ASSERT_TRUE(capFileSetCaptureFile(hwnd, bytes.constData()));
    EXPECT_EQ(QString::fromStdString(hwnd->captureFile()), longPath);
    char buf[512];
    ASSERT_TRUE(capFileGetCaptureFile(hwnd, buf, sizeof buf));
    EXPECT_EQ(QString::fromUtf8(buf), longPath);
    // A buffer that is too small gets the start of the name, never half a character.
    char small[10];
    ASSERT_TRUE(capFileGetCaptureFile(hwnd, small, sizeof small));
    EXPECT_STREQ(small, "/tmp/\xD0\x96\xD0\x96");
    char odd[9];
    ASSERT_TRUE(capFileGetCaptureFile(hwnd, odd, sizeof odd));
    EXPECT_STREQ(odd, "/tmp/\xD0\x96");
    EXPECT_FALSE(capFileSetCaptureFile(hwnd, ""));
}

TEST_F(CaptureOps, SetupIsKeptAsGiven) {
    CAPTUREPARMS p{};
    ASSERT_TRUE(capCaptureGetSetup(hwnd, &p, 96));
    p.dwRequestMicroSecPerFrame = 142857;
    p.dwIndexSize = 27000;
    p.AVStreamMaster = AVSTREAMMASTER_NONE;
    ASSERT_TRUE(capCaptureSetSetup(hwnd, &p, 96));
    CAPTUREPARMS back{};
    capCaptureGetSetup(hwnd, &back, 96);
    EXPECT_EQ(std::memcmp(&p, &back, 96), 0);
}

TEST_F(CaptureOps, EditCopyPutsTheCurrentFrameOnTheClipboard) {
    connectCamera();
    EXPECT_FALSE(capEditCopy(hwnd));  // nothing shown yet
    ASSERT_TRUE(capGrabFrameNoStop(hwnd));
    ASSERT_TRUE(capEditCopy(hwnd));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(640, 480));
}

}  // namespace
}  // namespace tarnwick
