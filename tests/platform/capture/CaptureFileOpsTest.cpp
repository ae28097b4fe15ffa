// The capture window's frame, file and palette operations on the test camera: bitmaps and
// palette files read back by independent readers, single-frame AVI files checked by ffprobe after
// every frame, and the recorded part of a capture file saved under another name.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/capture/AviWriter.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/RiffFiles.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"

namespace tarnwick {
namespace {

using testing::runTool;

// Fixture members are constructed in declaration order, so the temporary folder exists before the
// constructor calls Path, and the service exists before the window that takes it by reference;
// they are destroyed in reverse, so the window goes before the service. The service is given a
// single driver, the test camera, which is why driverConnect(0) picks it.
struct Camera {
    QTemporaryDir dir;
    CaptureService service{
        nullptr,
        nullptr,
        {DriverEntry{TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
                     [] { return std::make_unique<TestCameraDriver>(nullptr); }}}};
    QWidget parent;
    CaptureWindow window{service, &parent};
    std::vector<QString> errors;

    explicit Camera(int bits = 24, int width = 160, int height = 120) {
        // Every error text is kept in `errors` so a test can check that an operation reported
        // none; the callback answers 1 each time.
        window.setErrorCallback([this](CaptureWindow*, int, const QString& text) {
            errors.push_back(text);
            return 1;
        });
        EXPECT_TRUE(window.driverConnect(0));
        EXPECT_TRUE(window.setVideoFormat(DibFormat{width, height, bits}.header()));
        window.setPreview(false);
        // Each Camera records into its own temporary folder, so tests never share CAPTURE.AVI.
        window.setCaptureFile(Path("CAPTURE.AVI"));
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
};

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one rather than failing here.
QByteArray ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bitmap's header fields as Python's own struct reader sees them, and whether its pixels are
// the bytes in `pixels`.
QString PythonBmpReport(const std::string& bmp, const std::string& pixels) {
    // The script unpacks the 14-byte file header and the 40-byte info header as little-endian
    // fields, takes the palette as the bytes from 54 up to the pixel offset, and checks that each
    // 4-byte entry i holds i, i, i. It prints the header fields, the entry count, that grey flag
    // and whether the bytes from the offset on equal the pixel file.
    const QString script = QStringLiteral(
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read(); p=open(sys.argv[2],'rb').read()\n"
        "t,size,r1,r2,off=struct.unpack('<2sIHHI',d[:14])\n"
        "hs,w,h,pl,bits,comp,img,xp,yp,used,imp=struct.unpack('<IiiHHIIiiII',d[14:54])\n"
        "pal=d[54:off]\n"
        "grey=all(pal[i*4:i*4+3]==bytes([i,i,i]) for i in range(len(pal)//4))\n"
        "print(t.decode(),size==len(d),off,hs,w,h,pl,bits,comp,img,used,len(pal)//4,grey,"
        "d[off:]==p)\n");
    QString out;
    if (!runTool(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, QString::fromStdString(bmp),
                  QString::fromStdString(pixels)},
                 &out)) {
        ADD_FAILURE() << "python3 failed: " << out.toStdString();
    }
    // Drops the trailing newline of print, so the result compares with a one-line report.
    return out.trimmed();
}

TEST(CaptureWindowSaveDib, TheHeldFrameBecomesABitmapThatPythonReadsBack) {
    struct Case {
        int bits;
        const char* report;  // off, header size, w, h, planes, bits, compression, image, used...
    };
    // Offset 1078 = 14 + 40 + 256 * 4 palette bytes for 8 bits, and 54 with no palette otherwise.
    // The image size is 160 * 120 * bytes per pixel (19200, 38400, 57600, 76800); every row is
    // already a multiple of 4 bytes, so there is no padding. With no palette, the count is 0 and
    // the grey check is true over no entries.
    const Case cases[] = {
        {8, "BM True 1078 40 160 120 1 8 0 19200 256 256 True True"},
        {16, "BM True 54 40 160 120 1 16 0 38400 0 0 True True"},
        {24, "BM True 54 40 160 120 1 24 0 57600 0 0 True True"},
        {32, "BM True 54 40 160 120 1 32 0 76800 0 0 True True"},
    };
    for (const Case& c : cases) {
        Camera cam(c.bits);
        ASSERT_TRUE(cam.window.grabFrame());
        const RawFrame& raw = cam.window.lastFrame();
        // The held frame's own bytes go to a separate file, so Python can compare the bitmap's
        // pixels with them byte for byte.
        QFile pixels(QString::fromStdString(cam.Path("pixels.raw")));
        ASSERT_TRUE(pixels.open(QIODevice::WriteOnly));
        pixels.write(reinterpret_cast<const char*>(raw.bits), raw.header.biSizeImage);
        pixels.close();
        ASSERT_TRUE(cam.window.saveFrameDib(cam.Path("frame.bmp")));
        EXPECT_EQ(PythonBmpReport(cam.Path("frame.bmp"), cam.Path("pixels.raw")), c.report)
            << c.bits << " bits";
    }
}

TEST(CaptureWindowSaveDib, FailsWithoutAFrameOrAWritablePlace) {
    Camera cam;
    // No frame has been grabbed yet, so there is nothing to save and no file may be left behind.
    EXPECT_FALSE(cam.window.saveFrameDib(cam.Path("none.bmp")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cam.Path("none.bmp"))));
    ASSERT_TRUE(cam.window.grabFrame());
    // A frame is held now, so this failure can come only from the folder that does not exist.
    EXPECT_FALSE(cam.window.saveFrameDib(cam.Path("no/such/folder/frame.bmp")));
}

TEST(CaptureWindowSingleFrames, TheFileIsAWholeAviAfterEveryFrameAndAfterClose) {
    Camera cam;
    ASSERT_TRUE(cam.window.captureSingleFrameOpen());
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(cam.window.captureSingleFrame());
        QString out;
        // The header's frame count and the frames decoded from the index agree after each frame.
        runTool(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_frames,nb_read_frames,width,height", "-of", "csv=p=0",
                 QString::fromStdString(cam.Path("CAPTURE.AVI"))},
                &out);
        // The expected line is width, height, then the header's count and the decoded count, both
        // equal to the frames written so far.
        EXPECT_EQ(out.trimmed(), QStringLiteral("160,120,%1,%1").arg(n)) << "after frame " << n;
    }
    ASSERT_TRUE(cam.window.captureSingleFrameClose());
    const auto probe = testing::probeVideo(QString::fromStdString(cam.Path("CAPTURE.AVI")));
    EXPECT_EQ(probe.value("nb_read_frames"), "3");
    EXPECT_TRUE(cam.errors.empty());
    // Closed: no more frames go in.
    EXPECT_FALSE(cam.window.captureSingleFrame());
}

TEST(CaptureWindowSaveAs, CopiesTheRecordedDataAndReplacesTheTarget) {
    Camera cam;
    ASSERT_TRUE(cam.window.captureSingleFrameOpen());
    ASSERT_TRUE(cam.window.captureSingleFrame());
    ASSERT_TRUE(cam.window.captureSingleFrame());
    ASSERT_TRUE(cam.window.captureSingleFrameClose());
    // Read before padding is appended, so it holds exactly what the writer produced.
    const QByteArray recorded = ReadAll(cam.Path("CAPTURE.AVI"));
    // Reserved space (or what a writer cut short left) after the recorded file is not copied.
    {
        QFile f(QString::fromStdString(cam.Path("CAPTURE.AVI")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // 300000 zero bytes after the recorded file stand for space beyond it that must not reach
        // the copy.
        f.write(QByteArray(300000, '\0'));
    }
    {
        QFile old(QString::fromStdString(cam.Path("copy.avi")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // An existing target with other content shows that the copy replaces the file rather than
        // appending to it.
        old.write("an older file");
    }
    ASSERT_TRUE(cam.window.saveCaptureFileAs(cam.Path("copy.avi")));
    // Equality with `recorded` shows both that the padding was left out and that nothing of the
    // older file remains.
    EXPECT_EQ(ReadAll(cam.Path("copy.avi")), recorded);
    EXPECT_EQ(
        testing::probeVideo(QString::fromStdString(cam.Path("copy.avi"))).value("nb_read_frames"),
        "2");
}

TEST(CaptureWindowSaveAs, FailsWithoutARecordedFile) {
    Camera cam;
    // No capture file exists on disk yet.
    EXPECT_FALSE(cam.window.saveCaptureFileAs(cam.Path("copy.avi")));
    QFile f(QString::fromStdString(cam.Path("CAPTURE.AVI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\0'));  // reserved, nothing recorded
    f.close();
    // A file of only zero bytes is also refused, and the refusal creates no target.
    EXPECT_FALSE(cam.window.saveCaptureFileAs(cam.Path("copy.avi")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cam.Path("copy.avi"))));
}

}  // namespace
}  // namespace tarnwick
