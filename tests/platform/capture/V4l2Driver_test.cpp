// The camera driver against a device played from recorded buffers: streaming, damaged and
// short frames, a device that adjusts the format, unplugging, failed starts and the controls.
#include "platform/capture/V4l2Driver.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <set>
#include <vector>

#include "RecordedCamera.h"
#include "platform/capture/CaptureWindow.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::RecordedCamera;

// The device identity every driver in this file is built with; the failure test checks that each
// error text contains its path.
const V4l2DeviceInfo kDevice{QStringLiteral("/dev/video7"), QStringLiteral("Recorded camera"),
                             QStringLiteral("recorded 1.0.0")};

// A YUYV picture whose luma at (x, y) is luma(x, y), rows `bpl` bytes apart.
template <typename F>
std::vector<std::uint8_t> yuyv(int w, int h, int bpl, F luma) {
    // Bytes the loop never writes keep the value 128: the chroma bytes, and the padding past w * 2
    // in each row.
    std::vector<std::uint8_t> b(static_cast<std::size_t>(bpl) * h, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b[y * bpl + 2 * x] = static_cast<std::uint8_t>(luma(x, y));
    return b;
}

// The recorded camera offers YUYV at 320x240 and 640x480, and its rows carry 8 extra bytes, so
// each row is width * 2 + 8 bytes long.
std::shared_ptr<RecordedCamera> yuyvCamera() {
    auto cam = std::make_shared<RecordedCamera>();
    cam->layouts = {{V4L2_PIX_FMT_YUYV, {{320, 240}, {640, 480}}}};
    cam->rowPadding = 8;
    return cam;
}

TEST(V4l2Driver, StreamsRecordedFramesSkipsDamagedOnesAndReleasesEverything) {
    auto cam = yuyvCamera();
    V4l2Driver drv(kDevice, cam);
    drv.open();
    // Before any setFormat call, the driver is expected to report the recorded sizes and to start
    // at 640x480, 24 bits and 30 frames a second.
    EXPECT_EQ(drv.frameSizes(), (std::vector<FrameSize>{{320, 240}, {640, 480}}));
    EXPECT_EQ(drv.format(), (DibFormat{640, 480, 24}));
    EXPECT_DOUBLE_EQ(drv.frameRate(), 30.0);
    // Asking for 8 bits means the frames arrive as one byte of luma per pixel, which is compared
    // below with first(x, y).
    ASSERT_TRUE(drv.setFormat({320, 240, 8}));
    drv.start();
    // Each row is 648 bytes: two bytes per YUYV pixel plus the 8 bytes of rowPadding.
    const int bpl = 320 * 2 + 8;
    auto first = [](int x, int y) { return (x + 2 * y) & 255; };
    auto second = [](int x, int y) { return (3 * x + y) & 255; };
    cam->push({yuyv(320, 240, bpl, first)});
    DriverFrame f;
    ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame) << drv.lastError().toStdString();
    const DibFormat fmt = drv.format();
    // The first, second and last rows are sampled at the left edge, inside and at the right edge;
    // topRow gives row y counted from the top.
    for (int y : {0, 1, 239})
        for (int x : {0, 5, 319}) EXPECT_EQ(fmt.topRow(f.data, y)[x], first(x, y)) << x << "," << y;
    // A frame the device marks as damaged and one cut short are not handed out.
    cam->push({yuyv(320, 240, bpl, second), V4L2_BUF_FLAG_ERROR});
    // A 100-byte buffer is far short of the 240 * 648 bytes a whole frame needs.
    cam->push({std::vector<std::uint8_t>(100, 9)});
    cam->push({yuyv(320, 240, bpl, second)});
    // Only the third push comes out. Its number is 1, so the damaged and the short buffer took no
    // numbers of their own.
    ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame);
    EXPECT_EQ(f.number, 1u);
    EXPECT_EQ(fmt.topRow(f.data, 10)[7], second(7, 10));
    // Nothing more was pushed, so the wait ends with Timeout and not with Failed.
    EXPECT_EQ(drv.nextFrame(f, 50ms), FrameWait::Timeout);

    // stop has to unmap every buffer, turn streaming off once and free the buffer set once; the
    // three counters below check each of these.
    drv.stop();
    EXPECT_EQ(cam->mapped(), 0);
    EXPECT_EQ(cam->streamOffs, 1);
    EXPECT_EQ(cam->buffersFreed, 1);
    // The buffers were given back, so the device takes a new format and streams again.
    ASSERT_TRUE(drv.setFormat({640, 480, 24}));
    drv.start();
    cam->push({yuyv(640, 480, 640 * 2 + 8, first)});
    ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame) << drv.lastError().toStdString();
    // current() is the format the recorded device now holds; a width of 640 shows that setFormat
    // reached the device.
    EXPECT_EQ(cam->current().width, 640u);
    drv.close();
    EXPECT_EQ(cam->mapped(), 0);
    // close matches every open of the device node, so no descriptor is left behind.
    EXPECT_EQ(cam->closes, cam->opens);
}

// The device answers the format request with another size: frames are scaled to the chosen one.
TEST(V4l2Driver, ScalesWhenTheDeviceAdjustsTheSize) {
    auto cam = yuyvCamera();
    // forcedSize makes the device answer every format request with 640x480, whatever size was
    // asked for.
    cam->forcedSize = FrameSize{640, 480};
    V4l2Driver drv(kDevice, cam);
    drv.open();
    ASSERT_TRUE(drv.setFormat({320, 240, 8}));
    drv.start();
    // The frame comes at the device's 640x480 with its own 1288-byte rows, and every luma byte is
    // 77.
    cam->push({yuyv(640, 480, 640 * 2 + 8, [](int, int) { return 77; })});
    DriverFrame f;
    ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame) << drv.lastError().toStdString();
    // The delivered buffer has the size of the requested 320x240 8-bit picture, not the size of
    // the device's frame.
    EXPECT_EQ(f.bytes, (DibFormat{320, 240, 8}.imageBytes()));
    const DibFormat fmt = drv.format();
    // A uniform picture keeps its value through scaling, so both opposite corners still read 77.
    EXPECT_EQ(fmt.topRow(f.data, 0)[0], 77);
    EXPECT_EQ(fmt.topRow(f.data, 239)[319], 77);
}

// Each case is one way for the stream to fail: a name for the trace, a setup that breaks the
// recorded camera, and text the error must contain.
struct EndCase {
    const char* name;
    void (*setUp)(RecordedCamera&);
    const char* reason;  // in the error
};

// Every way the stream can fail ends it with Failed and a reason naming the device, and
// leaves nothing mapped or open.
TEST(V4l2Driver, FailuresEndTheStreamWithTheReasonAndReleaseEverything) {
    const EndCase cases[] = {
        {"unplugged",
         [](RecordedCamera& c) {
             // An empty buffer carrying ENODEV stands for an unplugged device; "No such device" is
             // the system's text for that code.
             c.push({{}, 0, ENODEV});
         },
         "No such device"},
        {"only short frames",
         [](RecordedCamera& c) {
             // Forty short frames and nothing else: within the 3-second wait the test expects
             // Failed, not Timeout.
             for (int i = 0; i < 40; ++i) c.push({std::vector<std::uint8_t>(64, 1)});
         },
         "неполный кадр"},
        {"layout that cannot be used",
         [](RecordedCamera& c) { c.forcedLayout = V4L2_PIX_FMT_SGRBG8; }, "их нельзя использовать"},
        {"mapping fails", [](RecordedCamera& c) { c.failMmapAt = 2; },
         "не удалось отобразить буферы кадров"},
        {"streaming refused", [](RecordedCamera& c) { c.failStreamOnErr = EIO; },
         "не удалось запустить поток кадров"},
    };
    // Each case gets a fresh camera and driver, so every counter starts at zero.
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto cam = yuyvCamera();
        V4l2Driver drv(kDevice, cam);
        drv.open();
        // The fault is set after open and before start, so it strikes in start or in the streaming
        // that follows.
        c.setUp(*cam);
        drv.start();
        DriverFrame f;
        EXPECT_EQ(drv.nextFrame(f, 3000ms), FrameWait::Failed);
        const QString why = drv.lastError();
        EXPECT_TRUE(why.contains(kDevice.path)) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        // Once failed, the driver stays failed: even a zero wait returns Failed at once instead of
        // Timeout.
        EXPECT_EQ(drv.nextFrame(f, 0ms), FrameWait::Failed);
        drv.close();
        EXPECT_EQ(cam->mapped(), 0);
        // Exactly one close reaches the device, whether the failure happened at start or during
        // streaming.
        EXPECT_EQ(cam->closes, 1);
        // Every stream that was turned on is turned off again, and this must hold even when start
        // failed.
        EXPECT_EQ(cam->streamOns, cam->streamOffs);
    }
}

// An unplugged camera reaches the program through the error callback once, and the next
// grab fails.
TEST(V4l2Driver, UnpluggedCameraIsReportedToTheCaptureWindow) {
    auto cam = yuyvCamera();
    // The service holds one driver entry whose factory wraps this same recorded camera, so the
    // test can push frames and read the counters.
    CaptureService service(nullptr, nullptr, {DriverEntry{kDevice.card, kDevice.version, [cam] {
                                                              return std::make_unique<V4l2Driver>(
                                                                  kDevice, cam);
                                                          }}});
    CaptureWindow win(service, nullptr);
    std::vector<std::pair<int, QString>> errors;
    win.setErrorCallback([&](CaptureWindow*, int id, const QString& text) {
        errors.emplace_back(id, text);
        return 1;
    });
    int frames = 0;
    // The frame callback counts the frames delivered and returns the running total.
    win.setFrameCallback([&](CaptureWindow*, VIDEOHDR*) { return ++frames; });
    // Index 0 is the only driver entry the service holds.
    ASSERT_TRUE(win.driverConnect(0));
    cam->push({yuyv(640, 480, 640 * 2 + 8, [](int x, int) { return x; })});
    // The grab succeeds once the pushed frame has reached the frame callback.
    EXPECT_TRUE(win.grabFrameNoStop());
    cam->push({{}, 0, ENODEV});
    // After the ENODEV buffer the grab fails; the second failing grab must not report the error a
    // second time.
    EXPECT_FALSE(win.grabFrameNoStop());
    EXPECT_FALSE(win.grabFrameNoStop());
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(errors.size(), 1u);
    // The single report carries IDS_CAP_SOURCE_LOST, and its text includes the system's message
    // for ENODEV.
    EXPECT_EQ(errors[0].first, IDS_CAP_SOURCE_LOST);
    EXPECT_TRUE(errors[0].second.contains("No such device")) << errors[0].second.toStdString();
    // Disconnecting after the loss still succeeds, and it releases the mapped buffers and the
    // device node.
    EXPECT_TRUE(win.driverDisconnect());
    EXPECT_EQ(cam->mapped(), 0);
    EXPECT_EQ(cam->closes, 1);
}

// A device that cannot list its sizes offers those it answers with when asked.
TEST(V4l2Offers, DeviceWithoutSizeListIsAskedForCommonSizes) {
    RecordedCamera cam;
    cam.layouts = {{V4L2_PIX_FMT_UYVY, {{360, 288}, {720, 576}}}};
    // With listSizes false the camera gives no size list, so readV4l2Offers has to try sizes and
    // keep the ones the device answers with.
    cam.listSizes = false;
    const int fd = cam.open("/dev/video7", 0);
    const auto offers = readV4l2Offers(cam, fd);
    // The sizes go into a set, so the same size offered twice counts once.
    std::set<std::pair<int, int>> sizes;
    for (const auto& o : offers) {
        EXPECT_EQ(o.pixelFormat, V4L2_PIX_FMT_UYVY);
        sizes.insert({o.width, o.height});
    }
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{360, 288}, {720, 576}}));
}

TEST(V4l2Controls, IntegersBooleansAndMenusThatCanBeReadAndWritten) {
    RecordedCamera cam;
    // Builds a control description the way the device returns one, always with step 1.
    auto ctrl = [](const char* name, std::uint32_t type, int min, int max, int def,
                   std::uint32_t flags = 0) {
        v4l2_queryctrl q{};
        // The description is zero-initialised and at most sizeof - 1 bytes are copied, so the name
        // stays terminated even when it is cut.
        std::strncpy(reinterpret_cast<char*>(q.name), name, sizeof q.name - 1);
        q.type = type;
        q.minimum = min;
        q.maximum = max;
        q.step = 1;
        q.default_value = def;
        q.flags = flags;
        return q;
    };
    cam.controls[V4L2_CID_BRIGHTNESS] = ctrl("Brightness", V4L2_CTRL_TYPE_INTEGER, 0, 255, 128);
    cam.controls[V4L2_CID_CONTRAST] = ctrl("Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 100, 50);
    cam.controls[V4L2_CID_AUTO_WHITE_BALANCE] =
        ctrl("White Balance, Automatic", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1);
    cam.controls[V4L2_CID_POWER_LINE_FREQUENCY] =
        ctrl("Power Line Frequency", V4L2_CTRL_TYPE_MENU, 0, 2, 1);
    cam.controls[V4L2_CID_WHITE_BALANCE_TEMPERATURE] =
        ctrl("White Balance Temperature", V4L2_CTRL_TYPE_INTEGER, 2800, 6500, 4600,
             V4L2_CTRL_FLAG_INACTIVE);
    // This control is write-only, so it cannot be read and is expected to be missing from the
    // list.
    cam.controls[V4L2_CID_PAN_RELATIVE] =
        ctrl("Pan, Relative", V4L2_CTRL_TYPE_INTEGER, -10, 10, 0, V4L2_CTRL_FLAG_WRITE_ONLY);
    // These are the values the device gives when read. Contrast has no value, so reading it fails.
    cam.values = {{V4L2_CID_BRIGHTNESS, 140},
                  {V4L2_CID_AUTO_WHITE_BALANCE, 1},
                  {V4L2_CID_POWER_LINE_FREQUENCY, 2},
                  {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000}};  // contrast cannot be read
    // Menu item names by index; the current value 2 selects "60 Hz".
    cam.menus[V4L2_CID_POWER_LINE_FREQUENCY] = {"Disabled", "50 Hz", "60 Hz"};
    const int fd = cam.open("/dev/video7", 0);
    const auto controls = readV4l2Controls(cam, fd);
    // Five of the six controls are listed.
    ASSERT_EQ(controls.size(), 5u);  // not the write-only one
    // The first three entries are checked by position; the menu and the temperature are looked up
    // by id below.
    EXPECT_EQ(controls[0].name, "Brightness");
    EXPECT_EQ(controls[0].value, 140);
    EXPECT_EQ(controls[0].maximum, 255);
    EXPECT_EQ(controls[1].name, "Contrast");
    EXPECT_EQ(controls[1].value, 50);  // the default when it cannot be read
    EXPECT_EQ(controls[2].kind, V4l2Control::Boolean);
    const V4l2Control* menu = nullptr;
    const V4l2Control* temperature = nullptr;
    for (const auto& c : controls) {
        if (c.id == V4L2_CID_POWER_LINE_FREQUENCY) menu = &c;
        if (c.id == V4L2_CID_WHITE_BALANCE_TEMPERATURE) temperature = &c;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->kind, V4l2Control::Menu);
    EXPECT_EQ(menu->value, 2);
    ASSERT_EQ(menu->menu.size(), 3u);
    // Each menu entry is a pair whose second member is the item's name.
    EXPECT_EQ(menu->menu[1].second, "50 Hz");
    ASSERT_NE(temperature, nullptr);
    // The inactive flag is carried over while the control's value stays readable.
    EXPECT_TRUE(temperature->inactive);
}

}  // namespace
}  // namespace tarnwick
