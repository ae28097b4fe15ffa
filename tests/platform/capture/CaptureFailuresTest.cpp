// Captures that cannot begin or are cut short: the earlier recording survives byte for byte, or
// the file keeps a playable part, and the error callback is told what failed and what was kept.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "language/Language.h"
#include "platform/capture/AviWriter.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"
#include "support/PrivateSoundServer.h"

namespace tarnwick {
namespace {

using testing::probeVideo;
using testing::ScopedSoundServer;

struct FileState {
    bool exists = false;
    QByteArray bytes;
    off_t size = 0;
    blkcnt_t blocks = 0;
};

FileState Snapshot(const QString& path) {
    FileState s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.size = st.st_size;
    s.blocks = st.st_blocks;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) s.bytes = f.readAll();
    return s;
}

bool HasEncoder(const std::string& name) {
    for (const AviEncoderChoice& c : aviEncoderChoices()) {
        if (c.encoder == name) return true;
    }
    return false;
}

// A small tmpfs of its own for the disk that fills; unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                    options.constData()) == 0) {
            mounted_ = true;
        } else {
            why_ = QStringLiteral("cannot mount a small tmpfs: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

// File permissions checked as an ordinary user, also when the tests run as root.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : before_(static_cast<uid_t>(::setfsuid(65534))) {}
    ~AsOrdinaryUser() { ::setfsuid(before_); }

private:
    uid_t before_;
};

class CaptureFailures : public ::testing::Test {
public:
    void SetUp() override {
        scene.framesPerSecond = 50;
        service = std::make_unique<CaptureService>(
            nullptr, nullptr,
            std::vector<DriverEntry>{DriverEntry{"cam", "1", [this] {
                                                     return std::make_unique<TestCameraDriver>(
                                                         nullptr, scene);
                                                 }}});
        window = new CaptureWindow(*service, &parent);
        window->setErrorCallback([this](CaptureWindow*, int id, const QString& text) {
            // FFmpeg's own lines come besides, queued; the capture's own reports are counted.
            if (id != IDS_CAP_DRIVER_MESSAGE) errors.emplace_back(id, text);
            return 1;
        });
        ASSERT_TRUE(window->driverConnect(0));
        ASSERT_TRUE(window->setVideoFormat(DibFormat{160, 120, 24}.header()));
        window->setPreview(false);
    }
    void TearDown() override {
        window->destroyWindow();
        disk.reset();
    }
    std::string Told() const {
        std::string all;
        for (const auto& [id, text] : errors)
            all += std::to_string(id) + " " + text.toStdString() + "\n";
        return all.empty() ? "nothing told" : all;
    }

    // A sequence at 10 frames a second of at most `frames` frames (0: until something ends it).
    bool Capture(const QString& path, DWORD frames, bool audio = false) {
        window->setCaptureFile(path.toStdString());
        CAPTUREPARMS p;
        p.dwRequestMicroSecPerFrame = 100000;
        p.fMakeUserHitOKToCapture = 0;
        p.dwIndexSize = frames;
        p.fCaptureAudio = audio ? 1 : 0;
        p.fLimitEnabled = audio ? 1 : 0;
        p.wTimeLimit = 1;
        p.wPercentDropForError = 100;
        window->setCaptureSetup(p);
        return window->captureSequence();
    }
    // An earlier recording of three frames in `path`.
    void Record(const QString& path) {
        ASSERT_TRUE(Capture(path, 3)) << Told();
        ASSERT_EQ(probeVideo(path).value("nb_read_frames"), "3");
        errors.clear();
    }

    TestCameraScene scene;
    std::unique_ptr<CaptureService> service;
    QWidget parent;
    CaptureWindow* window = nullptr;
    std::vector<std::pair<int, QString>> errors;
    QTemporaryDir dir;
    std::unique_ptr<SmallDisk> disk;
};

// What a row leaves behind.
enum class Left {
    Unchanged,  // the earlier file byte for byte (or no file, where there was none)
    Playable,   // a file that ffprobe reads, with the frames the message says were kept
};

struct FailureCase {
    const char* name;
    // Makes the earlier state; empty when the row cannot run here (with the reason).
    std::function<QString(CaptureFailures&, QString& path)> prepare;
    // Runs the capture (its result).
    std::function<bool(CaptureFailures&, const QString& path)> capture;
    bool result;
    Left left;
    int error;
    std::vector<QString> told;  // what the error text names (besides the path)
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CaptureFailureTable : public CaptureFailures,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CaptureFailureTable, TheEarlierFileSurvivesOrAPlayablePartIsKeptAndTheCallbackIsTold) {
    const FailureCase& c = GetParam();
    QString path;
    const QString skip = c.prepare(*this, path);
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    const FileState before = Snapshot(path);

    EXPECT_EQ(c.capture(*this, path), c.result);

    ASSERT_EQ(errors.size(), 1u) << Told();
    const QString told = errors[0].second;
    EXPECT_EQ(errors[0].first, c.error) << told.toStdString();
    EXPECT_TRUE(told.contains(path)) << told.toStdString();
    for (const QString& part : c.told) EXPECT_TRUE(told.contains(part)) << told.toStdString();
    EXPECT_FALSE(window->isCapturing());

    const FileState after = Snapshot(path);
    if (c.left == Left::Unchanged) {
        ASSERT_EQ(after.exists, before.exists);
        EXPECT_EQ(after.size, before.size);
        EXPECT_TRUE(after.bytes == before.bytes) << "the earlier file was changed";
        // Its reserved space included.
        EXPECT_GE(after.blocks, before.blocks);
    } else {
        const QString frames = probeVideo(path).value("nb_read_frames");
        EXPECT_GT(frames.toInt(), 0);
        EXPECT_TRUE(told.contains(QStringLiteral("В файле сохранено кадров: %1").arg(frames)))
            << told.toStdString() << " / frames read: " << frames.toStdString();
    }
}

QString RecordedEarlier(CaptureFailures& t, QString& path) {
    path = t.dir.filePath(QStringLiteral("MONITOR.AVI"));
    t.Record(path);
    return {};
}

QString H261At160x120(CaptureFailures& t) {
    if (!HasEncoder("h261")) return QStringLiteral("FFmpeg here has no H.261 encoder");
    // H.261 takes only 176 x 144 and 352 x 288 pictures.
    t.window->setCompression(AviCompression{"h261", 75});
    return {};
}

const FailureCase kFailures[] = {
    {"EncoderRefusesTheSize",
     [](CaptureFailures& t, QString& path) {
         RecordedEarlier(t, path);
         return H261At160x120(t);
     },
     [](CaptureFailures& t, const QString& path) { return t.Capture(path, 5); },
     false,
     Left::Unchanged,
     IDS_CAP_COMPRESSOR_ERROR,
     // FFmpeg's own reason, naming the sizes H.261 takes.
     {"(h261)", "160 x 120", "176x144", "файл остался прежним"}},
    {"EncoderRefusesTheSizeOfAReservedFile",
     [](CaptureFailures& t, QString& path) {
         path = t.dir.filePath(QStringLiteral("RESERVED.AVI"));
         t.window->setCaptureFile(path.toStdString());
         if (!t.window->allocateCaptureFile(3 * 1048576)) return QStringLiteral("no room");
         return H261At160x120(t);
     },
     [](CaptureFailures& t, const QString& path) { return t.Capture(path, 5); },
     false,
     Left::Unchanged,
     IDS_CAP_COMPRESSOR_ERROR,
     {"(h261)", "160 x 120"}},
    {"FileInAFolderThatIsNotWritable",
     [](CaptureFailures& t, QString& path) {
         const QString folder = t.dir.filePath(QStringLiteral("locked"));
         QDir().mkpath(folder);
         path = folder + QStringLiteral("/MONITOR.AVI");
         t.Record(path);
         ::chmod(QFile::encodeName(t.dir.path()).constData(), 0755);
         ::chmod(QFile::encodeName(folder).constData(), 0555);
         ::chmod(QFile::encodeName(path).constData(), 0444);
         return QString();
     },
     [](CaptureFailures& t, const QString& path) {
         AsOrdinaryUser user;
         return t.Capture(path, 5);
     },
     false,
     Left::Unchanged,
     IDS_CAP_CANTOPEN,
     {QString::fromLocal8Bit(std::strerror(EACCES))}},
    {"NewFileInAFolderThatIsNotWritable",
     [](CaptureFailures& t, QString& path) {
         const QString folder = t.dir.filePath(QStringLiteral("locked"));
         QDir().mkpath(folder);
         ::chmod(QFile::encodeName(t.dir.path()).constData(), 0755);
         ::chmod(QFile::encodeName(folder).constData(), 0555);
         path = folder + QStringLiteral("/NEW.AVI");
         return QString();
     },
     [](CaptureFailures& t, const QString& path) {
         AsOrdinaryUser user;
         return t.Capture(path, 5);
     },
     false,
     Left::Unchanged,
     IDS_CAP_CANTOPEN,
     {QString::fromLocal8Bit(std::strerror(EACCES))}},
    {"DiskFillsDuringTheCapture",
     [](CaptureFailures& t, QString& path) {
         // About 16 frames of 160 x 120 fit.
         t.disk = std::make_unique<SmallDisk>("1m");
         if (!t.disk->mounted()) return t.disk->why();
         path = t.disk->filePath(QStringLiteral("MONITOR.AVI"));
         return QString();
     },
     [](CaptureFailures& t, const QString& path) { return t.Capture(path, 0); },
     false,
     Left::Playable,
     IDS_CAP_FILE_WRITE_ERROR,
     {QString::fromLocal8Bit(std::strerror(ENOSPC)), " с)."}},
    {"SingleFrameFileOpen",
     [](CaptureFailures& t, QString& path) {
         RecordedEarlier(t, path);
         t.window->setCaptureFile(path.toStdString());
         if (!t.window->captureSingleFrameOpen()) return QStringLiteral("no single frames");
         t.window->captureSingleFrame();
         return QString();
     },
     [](CaptureFailures& t, const QString& path) { return t.Capture(path, 5); },
     false,
     Left::Unchanged,
     IDS_CAP_CANTOPEN,
     {"открыт для записи отдельных кадров"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, CaptureFailureTable, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the English translation a capture that cannot begin is told in English, word for word:
// the capture window's own refusal and the file writer's.
TEST_F(CaptureFailures, UnderTheEnglishTranslationTheRefusalIsEnglish) {
    const language::Translations english(language::Language::English);
    struct Case {
        const char* name;
        std::function<QString(CaptureFailures&)> arrange;  // the capture file
        QString told;                                      // %1: the capture file
    };
    const Case cases[] = {
        {"single-frame file open",
         [](CaptureFailures& t) {
             QString path;
             RecordedEarlier(t, path);
             t.window->setCaptureFile(path.toStdString());
             EXPECT_TRUE(t.window->captureSingleFrameOpen());
             return path;
         },
         QStringLiteral("Cannot capture video to '%1': the file is open for single frames. "
                        "Nothing was recorded; close the single-frame capture first.")},
        {"missing folder",
         [](CaptureFailures& t) { return t.dir.filePath(QStringLiteral("missing/NEW.AVI")); },
         QStringLiteral("Cannot capture to '%1': %2. Nothing was recorded; the file was left as "
                        "it was.")
             .arg(QStringLiteral("%1"), QString::fromLocal8Bit(std::strerror(ENOENT)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const QString path = c.arrange(*this);
        EXPECT_FALSE(Capture(path, 5));
        ASSERT_EQ(errors.size(), 1u) << Told();
        EXPECT_EQ(errors[0].second, c.told.arg(path));
        window->captureSingleFrameClose();
    }
}

// Set File Size on a disk without that much room: the earlier recording stays as it was.
TEST_F(CaptureFailures, ReservingMoreThanTheDiskHasLeavesTheEarlierFile) {
    disk = std::make_unique<SmallDisk>("1m");
    if (!disk->mounted()) GTEST_SKIP() << disk->why().toStdString();
    const QString path = disk->filePath(QStringLiteral("MONITOR.AVI"));
    Record(path);
    const FileState before = Snapshot(path);
    EXPECT_FALSE(window->allocateCaptureFile(4 * 1048576));
    ASSERT_EQ(errors.size(), 1u) << Told();
    EXPECT_EQ(errors[0].first, IDS_CAP_FILE_WRITE_ERROR);
    EXPECT_TRUE(errors[0].second.contains(path)) << Told();
    EXPECT_TRUE(errors[0].second.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << Told();
    const FileState after = Snapshot(path);
    EXPECT_EQ(after.size, before.size);
    EXPECT_TRUE(after.bytes == before.bytes) << "the earlier file was changed";
    // What fits is reserved as asked.
    EXPECT_TRUE(window->allocateCaptureFile(512 * 1024)) << Told();
    EXPECT_EQ(Snapshot(path).size, 512 * 1024);
}

// Without a sound server the video is recorded alone: the new file replaces the earlier one,
// plays, and the callback hears that it has no sound and why.
TEST_F(CaptureFailures, WithoutASoundServerTheVideoIsRecordedWithoutSoundAndTold) {
    QTemporaryDir none;
    ScopedSoundServer use(QStringLiteral("unix:") + none.filePath(QStringLiteral("gone")));
    QString path;
    RecordedEarlier(*this, path);
    EXPECT_TRUE(Capture(path, 0, true));
    ASSERT_EQ(errors.size(), 1u) << Told();
    EXPECT_EQ(errors[0].first, IDS_CAP_WAVE_OPEN_ERROR);
    EXPECT_TRUE(errors[0].second.contains(QStringLiteral("видео записано без звука")))
        << errors[0].second.toStdString();
    EXPECT_TRUE(errors[0].second.contains(path)) << errors[0].second.toStdString();
    // The sound server's own reason, not a code.
    EXPECT_TRUE(errors[0].second.contains(QStringLiteral("Connection refused")))
        << errors[0].second.toStdString();
    EXPECT_GT(probeVideo(path).value("nb_read_frames").toInt(), 0);
}

}  // namespace
}  // namespace tarnwick
