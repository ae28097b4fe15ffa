#include "platform/capture/TestCamera.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/SettingsStore.h"
#include "platform/capture/CaptureDialogSupport.h"
#include "platform/capture/DibConverter.h"

namespace tarnwick {

namespace {

constexpr int kNoiseTable = 1 << 16;
constexpr double kMaxNoise = 24;
// The noise leaves the background's range [kNoiseMargin, 255 - kNoiseMargin] only for levels
// far above a real camera's; the picture is clamped then.
constexpr int kNoiseMargin = 32;

// Noise values are kept in 1/64 grey level.
constexpr int kNoiseShift = 6;

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The background: soft diagonal bands and a brick-like grid, values kept inside
// [kNoiseMargin, 255 - kNoiseMargin].
void makeBackground(std::uint32_t seed, FrameSize size, std::vector<std::uint8_t>& bg) {
    bg.resize(static_cast<std::size_t>(size.width) * size.height * 3);
    const std::uint32_t s = mix(seed);
    const double phase = (s & 0xff) / 40.0;
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* row = bg.data() + static_cast<std::size_t>(y) * size.width * 3;
        for (int x = 0; x < size.width; ++x) {
            const double band = std::sin((x + y) * 0.021 + phase) * 0.5 + 0.5;
            const int brickRow = y / 24;
            const int bx = (x + (brickRow & 1) * 20) % 40;
            const bool mortar = (y % 24) < 2 || bx < 2;
            const std::uint32_t grain = mix(static_cast<std::uint32_t>(x * 7919 + y * 104729) ^ s);
            const int g = static_cast<int>(grain & 15) - 8;
            int base = mortar ? 190 : static_cast<int>(70 + band * 90);
            base += g;
            const int b = std::clamp(base - 10, 32, 223);
            const int gr = std::clamp(base + 5, 32, 223);
            const int r = std::clamp(base + 15, 32, 223);
            row[x * 3 + 0] = static_cast<std::uint8_t>(b);
            row[x * 3 + 1] = static_cast<std::uint8_t>(gr);
            row[x * 3 + 2] = static_cast<std::uint8_t>(r);
        }
    }
}

// The sensor's noise as a field that is correlated between neighbouring points, as demosaicing
// and the camera's own processing leave it. A white field W filtered by [1, k] along the row
// and along the column gives neighbours the correlation k / (1 + k * k) in each direction; the
// row filter is baked into the table, the column filter is applied while rendering by adding
// the next row's values weighted by k (the second table). The noise is the same in B, G and R:
// a good camera's colour noise is filtered down well below its luma noise.
void makeNoise(std::uint32_t seed, double sigma, std::vector<std::int16_t>& rowTable,
               std::vector<std::int16_t>& nextRowTable, int width) {
    const std::size_t size = static_cast<std::size_t>(kNoiseTable + width + 1);
    rowTable.assign(size * 3, 0);
    nextRowTable.assign(size * 3, 0);
    const double level = std::clamp(sigma, 0.0, kMaxNoise);
    if (level <= 0) return;
    const double kRow = kTestCameraNoiseRowFilter;
    const double kColumn = kTestCameraNoiseColumnFilter;
    // A white value of unit variance: the sum of four uniform values is near enough normal,
    // and its tails stop at 3.5 sigma, as an 8-bit camera's noise about does.
    const std::uint32_t s = mix(seed + 17);
    std::vector<double> white(size + 1);
    for (std::size_t i = 0; i < white.size(); ++i) {
        double sum = 0;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t r = mix((static_cast<std::uint32_t>(i) * 4U + k) ^ s);
            sum += (r >> 8) * (1.0 / 16777216.0) - 0.5;
        }
        white[i] = sum * std::sqrt(3.0);
    }
    const double scale =
        level * (1 << kNoiseShift) / std::sqrt((1 + kRow * kRow) * (1 + kColumn * kColumn));
    // Each point's value three times over, once for each of B, G and R: a row is then walked
    // byte by byte, which the compiler turns into vector code.
    for (std::size_t i = 0; i < size; ++i) {
        const double v = (white[i] + kRow * white[i + 1]) * scale;
        for (std::size_t c = 0; c < 3; ++c) {
            rowTable[i * 3 + c] = static_cast<std::int16_t>(std::lround(v));
            nextRowTable[i * 3 + c] = static_cast<std::int16_t>(std::lround(v * kColumn));
        }
    }
}

// Cached background and noise for one scene and size.
struct SceneCache {
    TestCameraScene scene;
    FrameSize size;
    bool valid = false;
    std::vector<std::uint8_t> bg;
    std::vector<std::int16_t> noise;      // a row's own values, three to a point
    std::vector<std::int16_t> noiseNext;  // weighted values that the row below shares

    void prepare(const TestCameraScene& s, FrameSize sz) {
        if (valid && sz == size && s.seed == scene.seed && s.noise == scene.noise) {
            scene = s;
            return;
        }
        scene = s;
        size = sz;
        makeBackground(s.seed, sz, bg);
        makeNoise(s.seed, s.noise, noise, noiseNext, sz.width);
        valid = true;
    }

    void render(std::uint64_t number, std::uint8_t* rows, std::ptrdiff_t stride) const {
        const int rowBytes = size.width * 3;
        if (scene.lensCovered) {
            for (int y = 0; y < size.height; ++y) std::memset(rows + y * stride, 20, rowBytes);
            return;
        }
        const std::uint32_t frameHash =
            mix(static_cast<std::uint32_t>(number) ^ (scene.seed * 31U));
        // Each row of the frame takes the table from a place of its own, so that frames and
        // rows are independent; the row below shares the place of the next row's part.
        const auto place = [&](int y) {
            return static_cast<std::size_t>(mix(frameHash + static_cast<std::uint32_t>(y)) &
                                            (kNoiseTable - 1));
        };
        const bool noisy = scene.noise > 0;
        constexpr int kHalf = 1 << (kNoiseShift - 1);
        std::size_t here = place(0);
        for (int y = 0; y < size.height; ++y) {
            const std::uint8_t* b = bg.data() + static_cast<std::size_t>(y) * rowBytes;
            std::uint8_t* d = rows + y * stride;
            if (!noisy) {
                std::memcpy(d, b, static_cast<std::size_t>(rowBytes));
                continue;
            }
            const std::size_t below = place(y + 1);
            const std::int16_t* __restrict own = noise.data() + here * 3;
            const std::int16_t* __restrict shared = noiseNext.data() + below * 3;
            for (int i = 0; i < rowBytes; ++i) {
                const int n = (own[i] + shared[i] + kHalf) >> kNoiseShift;
                d[i] = static_cast<std::uint8_t>(std::clamp(b[i] + n, 0, 255));
            }
            here = below;
        }
        const QRect obj = testCameraObjectRect(scene, size, number);
        if (obj.isEmpty()) return;
        for (int y = obj.top(); y <= obj.bottom(); ++y) {
            std::uint8_t* d = rows + y * stride;
            for (int x = obj.left(); x <= obj.right(); ++x) {
                d[x * 3 + 0] = 40;
                d[x * 3 + 1] = 50;
                d[x * 3 + 2] = 210;
            }
        }
    }
};

std::vector<FrameSize> offeredSizes() {
    return {{160, 120}, {320, 240}, {640, 480}, {800, 600}, {1280, 720}, {1920, 1080}};
}

}  // namespace

// ---- scene ----

TestCameraScene TestCameraScene::load(const SettingsStore& st) {
    TestCameraScene s;
    auto get = [&](const char* key, double def) {
        bool ok = false;
        const double v = st.GetSetting(kAppTitle, QStringLiteral("test camera"),
                                       QString::fromLatin1(key), QString::number(def))
                             .toDouble(&ok);
        return ok ? v : def;
    };
    s.seed = static_cast<std::uint32_t>(get("seed", s.seed));
    s.framesPerSecond = std::clamp(get("fps", s.framesPerSecond), 1.0, 1000.0);
    s.crossingPeriodSeconds = std::max(0.0, get("period", s.crossingPeriodSeconds));
    s.firstCrossingSeconds = std::max(0.0, get("first", s.firstCrossingSeconds));
    s.objectSize = std::clamp(static_cast<int>(get("object size", s.objectSize)), 1, 4096);
    s.objectSpeed = std::max(1.0, get("speed", s.objectSpeed));
    // Its own key: "noise" held a +- range of an earlier model, too much as a deviation.
    s.noise = std::clamp(get("sensor noise", s.noise), 0.0, kMaxNoise);
    s.lensCovered = get("covered", 0) != 0;
    s.outageEverySeconds = std::max(0.0, get("outage every", 0));
    s.outageSeconds = std::max(0.0, get("outage for", 0));
    s.outageFrozen = get("outage frozen", 0) != 0;
    return s;
}

void TestCameraScene::save(SettingsStore& st) const {
    // The scene in one write: a store that fails keeps the old scene whole.
    SettingsBatch batch(st);
    auto put = [&](const char* key, const QString& v) {
        st.SaveSetting(kAppTitle, QStringLiteral("test camera"), QString::fromLatin1(key), v);
    };
    put("seed", QString::number(seed));
    put("fps", QString::number(framesPerSecond));
    put("period", QString::number(crossingPeriodSeconds));
    put("first", QString::number(firstCrossingSeconds));
    put("object size", QString::number(objectSize));
    put("speed", QString::number(objectSpeed));
    put("sensor noise", QString::number(noise));
    put("covered", lensCovered ? QStringLiteral("1") : QStringLiteral("0"));
    if (outageEverySeconds > 0) {
        put("outage every", QString::number(outageEverySeconds));
        put("outage for", QString::number(outageSeconds));
        put("outage frozen", outageFrozen ? QStringLiteral("1") : QStringLiteral("0"));
    }
    batch.Commit();
}

bool testCameraOutage(const TestCameraScene& scene, double steadySeconds) {
    if (scene.outageEverySeconds <= 0 || scene.outageSeconds <= 0) return false;
    return std::fmod(steadySeconds, scene.outageEverySeconds) < scene.outageSeconds;
}

QRect testCameraObjectRect(const TestCameraScene& scene, FrameSize size, std::uint64_t number) {
    if (scene.lensCovered || scene.crossingPeriodSeconds <= 0 || scene.framesPerSecond <= 0) {
        return {};
    }
    const double t = static_cast<double>(number) / scene.framesPerSecond;
    if (t < scene.firstCrossingSeconds) return {};
    const double since = t - scene.firstCrossingSeconds;
    const auto k = static_cast<std::uint64_t>(std::floor(since / scene.crossingPeriodSeconds));
    const double dt = since - static_cast<double>(k) * scene.crossingPeriodSeconds;
    const int sz = std::min({scene.objectSize, size.width, size.height});
    const int x = static_cast<int>(std::floor(-sz + dt * scene.objectSpeed));
    if (x >= size.width) return {};
    // Each crossing runs at its own height.
    const int span = size.height - sz;
    const int y = span > 0 ? static_cast<int>(mix(static_cast<std::uint32_t>(k) ^ scene.seed) %
                                              static_cast<std::uint32_t>(span + 1))
                           : 0;
    return QRect(x, y, sz, sz).intersected(QRect(0, 0, size.width, size.height));
}

void renderTestCameraFrame(const TestCameraScene& scene, FrameSize size, std::uint64_t number,
                           std::uint8_t* rows, std::ptrdiff_t stride) {
    SceneCache cache;
    cache.prepare(scene, size);
    cache.render(number, rows, stride);
}

// ---- driver ----

struct TestCameraDriver::Impl {
    SettingsStore* settings = nullptr;
    mutable std::mutex sceneMutex;
    TestCameraScene scene;
    bool open = false;
    SceneCache cache;                   // used by the producing side only
    std::vector<std::uint8_t> scratch;  // B, G, R picture for depths other than 24
    DibConverter converter;
    std::shared_ptr<TestCameraClock> clock;    // the scene's: when its frame 0 was due
    std::chrono::steady_clock::time_point t0;  // the clock's start, taken when a stream starts
    std::uint64_t next = 0;                    // the number of the next frame
    std::uint64_t frozen = 0;                  // during a frozen outage: the picture shown
    bool inOutage = false;

    TestCameraScene currentScene() const {
        std::lock_guard lock(sceneMutex);
        return scene;
    }

    // Renders frame `number` into `dib` in `format`.
    void render(const DibFormat& format, std::uint64_t number, std::uint8_t* dib) {
        const TestCameraScene s = currentScene();
        const FrameSize size{format.width, format.height};
        cache.prepare(s, size);
        if (format.bitCount == 24) {
            cache.render(number, format.topRow(dib, 0), -format.stride());
            return;
        }
        const int rowBytes = format.width * 3;
        scratch.resize(static_cast<std::size_t>(rowBytes) * format.height);
        cache.render(number, scratch.data(), rowBytes);
        const std::uint8_t* src[4] = {scratch.data(), nullptr, nullptr, nullptr};
        const int lines[4] = {rowBytes, 0, 0, 0};
        converter.convert(AV_PIX_FMT_BGR24, format.width, format.height, src, lines, format, dib);
    }
};

TestCameraClock::Clock::time_point TestCameraClock::startOr(Clock::time_point now) {
    Clock::rep start = start_.load();
    if (start == kNotStarted) {
        // The first stream sets it; a start that races it takes the winner's.
        Clock::rep mine = now.time_since_epoch().count();
        if (mine == kNotStarted) mine = 1;
        if (start_.compare_exchange_strong(start, mine)) start = mine;
    }
    return Clock::time_point(Clock::duration(start));
}

TestCameraDriver::TestCameraDriver(SettingsStore* settings, TestCameraScene scene,
                                   std::shared_ptr<TestCameraClock> clock)
    : d(std::make_unique<Impl>()) {
    d->settings = settings;
    d->scene = scene;
    d->clock = clock ? std::move(clock) : std::make_shared<TestCameraClock>();
}

TestCameraDriver::~TestCameraDriver() {
    close();
}

TestCameraScene TestCameraDriver::scene() const {
    return d->currentScene();
}

void TestCameraDriver::setScene(const TestCameraScene& scene) {
    std::lock_guard lock(d->sceneMutex);
    d->scene = scene;
}

void TestCameraDriver::open() {
    d->open = true;
}

void TestCameraDriver::close() {
    stop();
    d->open = false;
}

bool TestCameraDriver::isOpen() const {
    return d->open;
}

std::vector<FrameSize> TestCameraDriver::frameSizes() const {
    return offeredSizes();
}

double TestCameraDriver::frameRate() const {
    return d->currentScene().framesPerSecond;
}

QString TestCameraDriver::startStream() {
    const auto now = std::chrono::steady_clock::now();
    d->t0 = d->clock->startOr(now);
    // Pulled, the numbers go on from the last stream's. Paced, the scene went on meanwhile:
    // the first frame is the next one due on its clock, after every frame shown before.
    if (!pulled()) {
        const double fps = std::max(1.0, d->currentScene().framesPerSecond);
        const double at = std::chrono::duration<double>(now - d->t0).count() * fps;
        if (at > static_cast<double>(d->next)) d->next = static_cast<std::uint64_t>(at) + 1;
    }
    return {};
}

DriverBase::Produced TestCameraDriver::produce(std::uint8_t* dib, Produce& out) {
    using clock = std::chrono::steady_clock;
    const TestCameraScene scene = d->currentScene();
    const double fps = std::max(1.0, scene.framesPerSecond);
    const auto steadySeconds = [] {
        return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
    };
    if (!pulled() && !scene.outageFrozen) {
        // A silent outage: nothing until it is over (a stop still ends the wait).
        for (double now = steadySeconds(); testCameraOutage(scene, now); now = steadySeconds()) {
            // At most a second at a time: the loop looks at the clock again.
            const double left = std::min(
                1.0, scene.outageSeconds - std::fmod(now, scene.outageEverySeconds) + 0.001);
            if (!sleepUntil(clock::now() + std::chrono::duration_cast<clock::duration>(
                                               std::chrono::duration<double>(left)))) {
                return Produced::Stopped;
            }
        }
    }
    std::uint64_t n = d->next;
    if (!pulled()) {
        const auto due = d->t0 + std::chrono::duration_cast<clock::duration>(
                                     std::chrono::duration<double>(n / fps));
        if (!sleepUntil(due)) return Produced::Stopped;
        // Catch up after a stall instead of bursting old frames.
        const double late = std::chrono::duration<double>(clock::now() - due).count();
        if (late > 1.0 / fps) n += static_cast<std::uint64_t>(late * fps);
    }
    // A frozen outage: the picture of its first frame, identical to the bit, until it is over.
    const bool frozen = !pulled() && scene.outageFrozen && testCameraOutage(scene, steadySeconds());
    if (frozen && !d->inOutage) d->frozen = n;
    d->inOutage = frozen;
    d->render(format(), frozen ? d->frozen : n, dib);
    out.number = n;
    out.ptsMicros = static_cast<std::int64_t>(std::llround(n * 1e6 / fps));
    d->next = n + 1;
    return Produced::Frame;
}

bool TestCameraDriver::sourceDialog(QWidget* parent) {
    TestCameraScene s = scene();
    QDialog dlg(parent);
    dlg.setWindowTitle(QCoreApplication::translate("tarnwick::TestCameraDriver", "Video Source: %1")
                           .arg(driverName()));
    auto* form = new QFormLayout(&dlg);
    auto* period = new QDoubleSpinBox(&dlg);
    period->setRange(0, 3600);
    period->setSuffix(QCoreApplication::translate("tarnwick::TestCameraDriver", " s"));
    period->setValue(s.crossingPeriodSeconds);
    auto* first = new QDoubleSpinBox(&dlg);
    first->setRange(0, 3600);
    first->setSuffix(QCoreApplication::translate("tarnwick::TestCameraDriver", " s"));
    first->setValue(s.firstCrossingSeconds);
    auto* size = new QSpinBox(&dlg);
    size->setRange(1, 1000);
    size->setSuffix(QCoreApplication::translate("tarnwick::TestCameraDriver", " px"));
    size->setValue(s.objectSize);
    auto* speed = new QDoubleSpinBox(&dlg);
    speed->setRange(1, 10000);
    speed->setSuffix(QCoreApplication::translate("tarnwick::TestCameraDriver", " px/s"));
    speed->setValue(s.objectSpeed);
    auto* noise = new QDoubleSpinBox(&dlg);
    noise->setRange(0, kMaxNoise);
    noise->setDecimals(1);
    noise->setSingleStep(0.1);
    noise->setSuffix(QCoreApplication::translate("tarnwick::TestCameraDriver", " grey levels"));
    noise->setValue(s.noise);
    auto* fps = new QDoubleSpinBox(&dlg);
    fps->setRange(1, 240);
    fps->setValue(s.framesPerSecond);
    auto* seed = new QSpinBox(&dlg);
    seed->setRange(0, 1 << 30);
    seed->setValue(static_cast<int>(s.seed));
    auto* covered = new QCheckBox(
        QCoreApplication::translate("tarnwick::TestCameraDriver", "Cover the lens"), &dlg);
    covered->setChecked(s.lensCovered);
    form->addRow(
        QCoreApplication::translate("tarnwick::TestCameraDriver", "An object crosses every"),
        period);
    form->addRow(QCoreApplication::translate("tarnwick::TestCameraDriver", "First crossing after"),
                 first);
    form->addRow(QCoreApplication::translate("tarnwick::TestCameraDriver", "Object size"), size);
    form->addRow(QCoreApplication::translate("tarnwick::TestCameraDriver", "Object speed"), speed);
    form->addRow(QCoreApplication::translate("tarnwick::TestCameraDriver", "Sensor noise"), noise);
    form->addRow(QCoreApplication::translate("tarnwick::TestCameraDriver", "Frames per second"),
                 fps);
    form->addRow(QCoreApplication::translate("tarnwick::TestCameraDriver", "Scene seed"), seed);
    form->addRow(covered);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    fitDialog(dlg);
    if (dlg.exec() != QDialog::Accepted) return false;
    s.crossingPeriodSeconds = period->value();
    s.firstCrossingSeconds = first->value();
    s.objectSize = size->value();
    s.objectSpeed = speed->value();
    s.noise = noise->value();
    s.framesPerSecond = fps->value();
    s.seed = static_cast<std::uint32_t>(seed->value());
    s.lensCovered = covered->isChecked();
    setScene(s);
    if (d->settings) s.save(*d->settings);
    return true;
}

}  // namespace tarnwick
