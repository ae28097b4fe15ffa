// Figures of the capture service, printed as a table:
//  - CPU share of watching the 640x480, 25 fps test camera with preview on (whole process, the
//    camera's rendering thread included), and of the camera's rendering alone;
//  - the highest frame rate each capture format keeps up with on one core (uncompressed and
//    Motion JPEG at 640x480 and 1280x720): the time to write one frame, source excluded;
//  - a real 1280x720, 30 fps Motion JPEG sequence from the test camera: frames and drops.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchTools.h"
#include "capture/mVFW.h"
#include "platform/capture/AviWriter.h"
#include "platform/capture/TestCamera.h"

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

// Measures watching with the test camera in two phases: the whole process's CPU while a visible
// capture window previews for `seconds` of event-loop time, then the camera's rendering alone. The
// printed "service alone" share is the process share less the rendering cost scaled to 25 fps. For
// example, 2 ms of rendering per frame is 0.002 × 25 × 100 = 5 % of one core.
void watchShare(double seconds) {
    std::vector<DriverEntry> drivers{
        {"cam", "1", [] { return std::make_unique<TestCameraDriver>(nullptr); }}};
    CaptureService service(nullptr, nullptr, std::move(drivers));
    QWidget parent;
    parent.resize(660, 500);
    CapHwnd w =
        capCreateCaptureWindowA(service, "c", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, &parent, 0);
    parent.show();
    capDriverConnect(w, 0);
    long frames = 0;
    // The callback captures `frames` by reference, so the window must be destroyed before this
    // function returns, as it is below; returning 1 comes from this callback's signature.
    capSetCallbackOnFrame(w, [&](CaptureWindow*, VIDEOHDR*) {
        ++frames;
        return 1;
    });
    // 40 ms between preview frames is 1000 / 40 = 25 frames per second, the camera's rate.
    capPreviewRate(w, 40);
    capPreview(w, true);
    // CPU and wall time bracket only the event-loop run, so window setup and teardown stay out of
    // both figures.
    const double c0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    RunEventsFor(seconds);
    const double wall = t.elapsed() / 1000.0;
    const double cpu = ProcessCpuSeconds() - c0;
    capDestroyCaptureWindow(w);

    // The camera's rendering alone, per frame.
    TestCameraDriver cam(nullptr);
    // With AsFastAsRead pacing and a zero wait, the 200 calls measure rendering work rather than
    // time spent waiting for the camera's clock.
    cam.setPacing(Pacing::AsFastAsRead);
    cam.start();
    DriverFrame f;
    const double r0 = ProcessCpuSeconds();
    const int n = 200;
    for (int i = 0; i < n; ++i) cam.nextFrame(f, std::chrono::milliseconds(0));
    // Average CPU seconds per rendered frame; for example, 0.4 s over 200 frames is 2 ms.
    const double render = (ProcessCpuSeconds() - r0) / n;
    std::printf(
        "watch 640x480 @25 fps, preview 40 ms: %.1f frames/s delivered, CPU %.2f %% of one core"
        " (process); camera rendering %.2f ms/frame = %.2f %% at 25 fps; service alone %.2f %%\n",
        frames / wall, 100 * cpu / wall, render * 1000, render * 25 * 100,
        100 * cpu / wall - render * 25 * 100);
}

// For each format and size, renders source frames first, then times only the writer over n frames.
// n / wall is the highest frame rate writing alone can sustain.
void writeRates(const QString& dir) {
    struct Case {
        int w, h;
        const char* encoder;
        const char* title;
    };
    // An empty encoder name writes uncompressed frames; the titles are padded to the same width so
    // the table lines up.
    const Case cases[] = {{640, 480, "", "uncompressed"},
                          {640, 480, "mjpeg", "Motion JPEG "},
                          {1280, 720, "", "uncompressed"},
                          {1280, 720, "mjpeg", "Motion JPEG "}};
    for (const Case& c : cases) {
        const DibFormat fmt{c.w, c.h, 24};
        TestCameraDriver cam(nullptr);
        cam.setFormat(fmt);
        cam.setPacing(Pacing::AsFastAsRead);
        cam.start();
        // A set of distinct source frames, made before timing.
        std::vector<std::vector<std::uint8_t>> src;
        DriverFrame f;
        // The 25 frames are copied into owned vectors, so the timed loop reads only these copies
        // and rendering stays out of the timing.
        for (int i = 0; i < 25; ++i) {
            cam.nextFrame(f, std::chrono::milliseconds(0));
            src.emplace_back(f.data, f.data + f.bytes);
        }
        AviWriter wr;
        const std::string path = (dir + QStringLiteral("/bench.avi")).toStdString();
        wr.open(path, fmt, 30, 1, {c.encoder, 75});
        // Fewer frames at 1280x720 (150) than at 640x480 (250) keep the larger cases from running
        // much longer.
        const int n = c.w > 640 ? 150 : 250;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        // Frames are cycled: i % 25 picks each of the 25 sources in turn.
        for (int i = 0; i < n; ++i) wr.write(src[static_cast<std::size_t>(i) % src.size()].data());
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - c0;
        // The writer is closed after the clocks are read, so finishing the file is not counted.
        wr.close();
        std::printf(
            "capture %s %4dx%-4d: %.2f ms/frame written (%.2f ms CPU) -> keeps up to %.0f fps\n",
            c.title, c.w, c.h, 1000 * wall / n, 1000 * cpu / n, n / wall);
    }
}

// Runs one real timed capture sequence through the window API. It sets the format, compression,
// file and a time limit, with every abort input turned off, then reads frame and drop counts from
// the capture status.
void realSequence(const QString& dir, const char* encoder, int w, int h, int fps, int seconds) {
    std::vector<DriverEntry> drivers{{"cam", "1", [fps] {
                                          TestCameraScene s;
                                          s.framesPerSecond = fps;
                                          return std::make_unique<TestCameraDriver>(nullptr, s);
                                      }}};
    CaptureService service(nullptr, nullptr, std::move(drivers));
    QWidget parent;
    CapHwnd win = capCreateCaptureWindowA(service, "c", WS_CHILD, 0, 0, w, h, &parent, 0);
    capDriverConnect(win, 0);
    BITMAPINFOHEADER bi = DibFormat{w, h, 24}.header();
    capSetVideoFormat(win, &bi, sizeof bi);
    win->setCompression({encoder, 75});
    const QByteArray path = (dir + QStringLiteral("/seq.avi")).toUtf8();
    capFileSetCaptureFile(win, path.constData());
    CAPTUREPARMS p{};
    capCaptureGetSetup(win, &p, sizeof p);
    // Requested frame interval in microseconds; for example, 30 fps gives 1000000 / 30 = 33333.
    p.dwRequestMicroSecPerFrame = static_cast<DWORD>(1000000 / fps);
    p.fLimitEnabled = 1;
    p.wTimeLimit = static_cast<UINT>(seconds);
    // With mouse and key aborts off, only the time limit set above ends the sequence.
    p.fAbortLeftMouse = p.fAbortRightMouse = 0;
    p.vKeyAbort = 0;
    capCaptureSetSetup(win, &p, sizeof p);
    const double c0 = ProcessCpuSeconds();
    capCaptureSequence(win);
    const double cpu = ProcessCpuSeconds() - c0;
    CAPSTATUS st{};
    capGetStatus(win, &st, sizeof st);
    // The CPU share is divided by the status's elapsed time, not by this function's wall time. For
    // example, 2.5 s of CPU over 5000 ms is 50 %.
    std::printf(
        "sequence %s %dx%d @%d fps for %d s: %u frames, %u dropped, CPU %.0f %% of one core\n",
        *encoder ? encoder : "uncompressed", w, h, fps, seconds, st.dwCurrentVideoFrame,
        st.dwCurrentVideoFramesDropped, 100 * cpu / (st.dwCurrentTimeElapsedMS / 1000.0));
    capDestroyCaptureWindow(win);
}

}  // namespace

int main(int argc, char** argv) {
    // When no platform is set, offscreen is chosen, so the windows need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    watchShare(8.0);
    writeRates(dir.path());
    realSequence(dir.path(), "mjpeg", 1280, 720, 30, 5);
    realSequence(dir.path(), "", 640, 480, 25, 5);
    return 0;
}
