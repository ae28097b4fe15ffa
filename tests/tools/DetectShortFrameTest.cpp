// tarnwick-detect over a source that hands out frames with fewer bytes than their format needs:
// such frames are skipped, the first one is reported on one line, and the run ends with 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DetectTestSupport.h"
#include "tools/detect/CsvWriter.h"
#include "tools/detect/DetectRun.h"

namespace tarnwick::detect::testing {
namespace {

// A source of grey frames with the byte count of each frame given by the test. With a row
// stride the frames are 8-bit rows top-down that far apart (as a decoder hands them out).
class ShortFrameSource : public CaptureDriver {
public:
    // All frames share one grey buffer of 128s. It holds stride times height bytes for strided
    // rows and imageBytes() for DIB frames, so a short frame only reports fewer bytes and never
    // reads past the buffer.
    ShortFrameSource(DibFormat format, std::vector<std::uint32_t> bytes, std::ptrdiff_t stride)
        : format_(format), bytes_(std::move(bytes)), stride_(stride) {
        const std::size_t whole =
            stride > 0 ? static_cast<std::size_t>(stride) * format.height : format.imageBytes();
        pixels_.assign(whole, 128);
    }
    QString name() const override { return QStringLiteral("short frames"); }
    QString version() const override { return QStringLiteral("1"); }
    void open() override { open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::vector<FrameSize> frameSizes() const override { return {{format_.width, format_.height}}; }
    DibFormat format() const override { return format_; }
    // Accepts only the one format the source was built with.
    bool setFormat(const DibFormat& format) override {
        return format.width == format_.width && format.height == format_.height &&
               format.bitCount == format_.bitCount;
    }
    double frameRate() const override { return 10; }
    void setPacing(Pacing) override {}
    void start() override { started_ = true; }
    void stop() override { started_ = false; }
    bool isStarted() const override { return started_; }
    // Hands out one frame per entry of the byte list, in order, numbered from 0 and 100000
    // microseconds apart (10 per second, as frameRate says). After the last entry it gives
    // EndOfStream.
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds) override {
        if (next_ >= bytes_.size()) return FrameWait::EndOfStream;
        out = DriverFrame{};
        out.data = pixels_.data();
        out.bytes = bytes_[next_];
        out.number = next_;
        out.ptsMicros = static_cast<std::int64_t>(next_) * 100000;
        out.topDownStride = stride_;
        ++next_;
        return FrameWait::Frame;
    }
    void setFrameReadyNotifier(std::function<void()>) override {}
    QString lastError() const override { return {}; }

private:
    DibFormat format_;
    std::vector<std::uint32_t> bytes_;
    std::ptrdiff_t stride_;
    std::vector<std::uint8_t> pixels_;
    std::size_t next_ = 0;
    bool open_ = false;
    bool started_ = false;
};

// One layout case: the format, the row stride, the byte counts of a whole and a short frame, and
// the expected error line.
struct ShortFrames {
    std::string name;
    DibFormat format;
    std::ptrdiff_t stride;  // 0: DIB frames
    std::uint32_t whole;    // the bytes of a whole frame
    std::uint32_t cut;      // the bytes of a short one
    std::string reported;   // the line on standard error
    friend void PrintTo(const ShortFrames& c, std::ostream* os) { *os << c.name; }
};

class DetectShortFrames : public ::testing::TestWithParam<ShortFrames> {};

// Runs the detect code in process on the source above and requires one error line, exit status 1
// and CSV rows only for the whole frames.
TEST_P(DetectShortFrames, AreSkippedAndReportedOnce) {
    const ShortFrames& c = GetParam();
    TempDir dir;
    const std::string settings = dir / "empty.ini";
    std::ofstream(settings).flush();
    const std::string csv = dir / "rows.csv";
    // Frames 2, 3 and 5 are short.
    const std::vector<std::uint32_t> bytes{c.whole, c.whole, c.cut, 0, c.whole, c.cut, c.whole};
    // open_memstream collects the output in memory. The buffers are valid only after fclose and
    // are released with free.
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    // The last argument opens the source the test made instead of the one named "source" on the
    // command line.
    const int status =
        RunDetect({"--settings", settings, "--csv", csv, "source"}, out, err, nullptr,
                  [&](const DetectOptions&, const SettingsStore&) {
                      OpenedSource opened;
                      opened.driver = std::make_unique<ShortFrameSource>(c.format, bytes, c.stride);
                      opened.driver->open();
                      opened.driver->start();
                      opened.name = "the source";
                      return opened;
                  });
    std::fclose(out);
    std::fclose(err);
    const std::string errLines(errText, errSize);
    std::free(outText);
    std::free(errText);

    EXPECT_EQ(status, 1) << errLines;
    // Only the first short frame, 2, is reported, though 3 and 5 are short too.
    EXPECT_EQ(errLines, "tarnwick-detect: " + c.reported + "\n");
    std::istringstream rows(ReadText(csv));
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, kCsvHeader);
    std::vector<std::string> numbers;
    while (std::getline(rows, line)) numbers.push_back(line.substr(0, line.find(',')));
    // Skipped frames get no row, and the rows that remain keep their source numbers.
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "4", "6"}));
}

// Dib: 32 x 3 = 96 bytes per row, a multiple of 4, times 20 rows is 1920, and 1919 is one short.
// RowsTopDown: 19 rows 48 bytes apart plus 30 for the last is 942, so 941 is short while 960 = 20
// x 48 is whole.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DetectShortFrames,
    ::testing::Values(
        ShortFrames{"Dib", DibFormat{32, 20, 24}, 0, 1920, 1919,
                    "cannot read the source: frame 2 has 1919 bytes, fewer than 32x20 pixels at "
                    "24 bits need (1920); such frames are skipped"},
        // 8-bit rows 48 bytes apart: the last row needs only its 30 pixels.
        ShortFrames{"RowsTopDown", DibFormat{30, 20, 8}, 48, 960, 941,
                    "cannot read the source: frame 2 has 941 bytes, fewer than 30x20 pixels at 8 "
                    "bits need (942); such frames are skipped"}),
    [](const auto& info) { return info.param.name; });

// An uncompressed AVI clip of 20 frames of 32x24 pixels in which the frames `cut` lost 64 of
// their 2304 bytes (chunk and index entry shortened; the bytes stay behind as junk).
std::string MakeCutRawClip(const TempDir& dir, const std::set<int>& cut) {
    // 32 x 24 pixels at 3 bytes (bgr24) is 2304 bytes per frame.
    const std::string path = dir / "cut.avi";
    Shell(
        "ffmpeg -v error -y -f lavfi -i testsrc=s=32x24:r=10 -frames:v 20 -c:v rawvideo "
        "-pix_fmt bgr24 " +
        Quote(path));
    std::ifstream in(path, std::ios::binary);
    std::string avi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads a little-endian 32-bit field, as AVI stores them, at a byte offset.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, avi.data() + at, 4);
        return v;
    };
    auto shorten = [&](std::size_t at) {
        const std::uint32_t v = u32(at) - 64;
        std::memcpy(avi.data() + at, &v, 4);
    };
    // Frame chunk ids are two stream digits followed by "db" or "dc".
    auto isFrame = [&](std::size_t at) {
        return avi.compare(at + 2, 2, "db") == 0 || avi.compare(at + 2, 2, "dc") == 0;
    };
    int frame = 0;
    for (std::size_t at = avi.find("movi") + 4; frame < 20 && at + 8 <= avi.size();) {
        // Each chunk is an 8-byte id and size followed by data padded to an even length, so 2304
        // stays 2304 and 2241 would become 2242. next is taken before any shortening, so the walk
        // keeps the original layout.
        const std::size_t next = at + 8 + ((u32(at + 4) + 1) & ~std::size_t{1});
        // frame counts only frame chunks: the && stops before the increment for any other chunk.
        if (isFrame(at) && cut.count(frame++)) shorten(at + 4);
        at = next;
    }
    frame = 0;
    // Skips the 8-byte "idx1" header. Each entry is 16 bytes: id, flags, offset, and the size at
    // +12.
    for (std::size_t at = avi.find("idx1") + 8; frame < 20 && at + 16 <= avi.size(); at += 16) {
        if (!isFrame(at)) continue;
        if (cut.count(frame++)) shorten(at + 12);
    }
    // All 20 frames must have been found in the index.
    EXPECT_EQ(frame, 20) << "no index of 20 frames in " << path;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << avi;
    return path;
}

struct CutFrames {
    std::string name;
    std::set<int> cut;
    std::string bits;
    friend void PrintTo(const CutFrames& c, std::ostream* os) { *os << c.name; }
};

class DetectCutFrames : public ::testing::TestWithParam<CutFrames> {};

// A clip whose uncompressed frames were cut short is read past them: each whole frame has its
// row under its own number, the first cut one is named once, and the run ends with 1.
TEST_P(DetectCutFrames, AreSkippedAndTheClipReadToItsEnd) {
    // Only a whole frame's CSV row is expected, and the first cut frame is named on one line that
    // gives no byte counts.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const CutFrames& c = GetParam();
    TempDir dir;
    const std::string settings = dir / "empty.ini";
    std::ofstream(settings).flush();
    const std::string clip = MakeCutRawClip(dir, c.cut);
    const std::string csv = dir / "rows.csv";
    const RunResult run =
        RunDetectProgram(dir, {"--settings", settings, "--bits", c.bits, "--csv", csv, clip});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string line = "tarnwick-detect: cannot read " + clip + ": frame " +
                             std::to_string(*c.cut.begin()) +
                             " has fewer bytes than 32x24 pixels need; such frames are skipped\n";
    const std::size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    // Nothing after that line may report skipped frames again.
    EXPECT_EQ(run.err.find("such frames", at + line.size()), std::string::npos) << run.err;
    std::istringstream rows(ReadText(csv));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, kCsvHeader);
    std::vector<std::string> numbers;
    while (std::getline(rows, row)) numbers.push_back(row.substr(0, row.find(',')));
    std::vector<std::string> expected;
    // Every frame except the cut ones, in order.
    for (int frame = 0; frame < 20; ++frame) {
        if (!c.cut.count(frame)) expected.push_back(std::to_string(frame));
    }
    EXPECT_EQ(numbers, expected);
}

// A cut in the middle, at the first frame, in two frames in a row, and in 8-bit reading.
INSTANTIATE_TEST_SUITE_P(Clips, DetectCutFrames,
                         ::testing::Values(CutFrames{"OneInTheMiddle", {7}, "24"},
                                           CutFrames{"TheFirstAndTwoTogether", {0, 12, 13}, "24"},
                                           CutFrames{"EightBitFrames", {5, 19}, "8"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tarnwick::detect::testing
