// CPU share of the capture window's preview of a video file at 25 fps, as the program shows a
// camera: the file driver decodes and converts on its worker thread, the window takes each new
// frame on the UI thread, makes its display image and paints it. Per clip and depth: the whole
// process (decoder thread included) and the UI thread alone, each as a percentage of one core
// over the measured wall time and as CPU ms per frame shown (steadier on a busy machine, which
// may not keep up with 25 frames a second), and the frames shown per second. The clips are made
// here with the ffmpeg command (Motion JPEG in 4:2:2 as webcams send it); a file plays at its own
// rate and loops at its end. Run it under Xvfb to include the window system's painting path
// (xvfb-run -a build/bin/preview_bench), or on the offscreen platform (the default when
// QT_QPA_PLATFORM is not set).
//
//   preview_bench [SECONDS [CLIP]]   measured time per case (default 20 s, after 2 s to settle),
//                                    only the clips whose title holds CLIP
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "BenchTools.h"
#include "capture/mVFW.h"
#include "platform/capture/FileDriver.h"

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

struct Clip {
    const char* title;
    int width, height;
    const char* codec;  // ffmpeg encoder options
    const char* file;
};

const Clip kClips[] = {
    {"640x480 MJPEG", 640, 480, "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", "vga.avi"},
    {"1280x720 MJPEG", 1280, 720, "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", "hd720.avi"},
    {"640x480 H.264", 640, 480, "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "vga.mp4"},
    {"1280x720 H.264", 1280, 720, "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "hd720.mp4"},
};

struct Figure {
    double process = 0;  // % of one core
    double ui = 0;
    double shown = 0;  // frames per second
};

Figure Preview(const std::string& path, const Clip& clip, int bits, double seconds) {
    std::vector<DriverEntry> drivers{{"file", "1", [path] {
                                          auto d = std::make_unique<FileDriver>(nullptr);
                                          d->setSource(QString::fromStdString(path));
                                          return d;
                                      }}};
    CaptureService service(nullptr, nullptr, std::move(drivers));
    QWidget parent;
    parent.resize(clip.width, clip.height);
    CapHwnd w = capCreateCaptureWindowA(service, "preview", WS_CHILD | WS_VISIBLE, 0, 0, clip.width,
                                        clip.height, &parent, 0);
    parent.show();
    Figure f;
    if (w == nullptr || !capDriverConnect(w, 0)) return f;
    BITMAPINFOHEADER bi = DibFormat{clip.width, clip.height, bits}.header();
    capSetVideoFormat(w, &bi, sizeof bi);
    long frames = 0;
    capSetCallbackOnFrame(w, [&](CaptureWindow*, VIDEOHDR*) {
        ++frames;
        return 1;
    });
    capPreviewRate(w, 40);
    capPreview(w, true);
    RunEventsFor(2.0);
    frames = 0;
    const double process0 = ProcessCpuSeconds();
    const double ui0 = ThreadCpuSeconds();
    QElapsedTimer t;
    t.start();
    RunEventsFor(seconds);
    const double wall = static_cast<double>(t.elapsed()) / 1000.0;
    f.process = 100 * (ProcessCpuSeconds() - process0) / wall;
    f.ui = 100 * (ThreadCpuSeconds() - ui0) / wall;
    f.shown = static_cast<double>(frames) / wall;
    capPreview(w, false);
    capDestroyCaptureWindow(w);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (!(seconds > 0)) seconds = 20.0;
    const std::string only = argc > 2 ? argv[2] : "";
    if (Shell("ffmpeg -version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "preview_bench: the ffmpeg command is needed to make the clips\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::printf("Preview of a file at 25 fps, preview rate 40 ms, %.0f s per case, platform %s\n",
                seconds, qPrintable(QGuiApplication::platformName()));
    std::printf("%-16s %4s %12s %13s %10s %10s %10s\n", "clip", "bits", "process (%)",
                "UI thread (%)", "shown/s", "process ms", "UI ms");
    for (const Clip& clip : kClips) {
        if (std::string(clip.title).find(only) == std::string::npos) continue;
        const std::string path = dir.filePath(QString::fromLatin1(clip.file)).toStdString();
        const std::string make =
            "ffmpeg -v error -y -f lavfi -i testsrc2=s=" + std::to_string(clip.width) + "x" +
            std::to_string(clip.height) + ":r=25:d=10 -vf noise=alls=8:allf=t " + clip.codec +
            " '" + path + "'";
        if (Shell(make) != 0) {
            std::fprintf(stderr, "preview_bench: cannot make %s\n", path.c_str());
            continue;
        }
        for (int bits : {24, 8}) {
            const Figure f = Preview(path, clip, bits, seconds);
            // % of a core / frames per second = CPU ms per frame * 100 / 1000.
            const double perFrame = f.shown > 0 ? 10.0 / f.shown : 0.0;
            std::printf("%-16s %4d %12.2f %13.2f %10.1f %10.3f %10.3f\n", clip.title, bits,
                        f.process, f.ui, f.shown, f.process * perFrame, f.ui * perFrame);
            std::fflush(stdout);
        }
    }
    std::printf(
        "process: CPU of every thread (decoding and conversion on the driver's thread, display\n"
        "image and painting on the UI thread) over the wall time; UI thread: that thread alone;\n"
        "process ms, UI ms: the same as CPU time per frame shown.\n");
    return 0;
}
