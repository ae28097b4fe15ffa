// Sound in captured sequences: recorded from the default input of a private PulseAudio server
// beside the video, with the video's rate made to match the sound's length when the sound is the
// master; and without a sound server, the video alone with the missing sound reported.
#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

#include "platform/MemorySettingsStore.h"
#include "platform/capture/AudioCompression.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"
#include "support/PrivateSoundServer.h"

namespace tarnwick {
namespace {

using testing::PrivateSoundServer;
using testing::runTool;
using testing::ScopedSoundServer;

// The properties of the first video ("v.") and the first sound ("a.") stream.
QMap<QString, QString> ProbeStreams(const QString& file) {
    QMap<QString, QString> m;
    for (const char* kind : {"v", "a"}) {
        QString out;
        runTool(
            QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", QStringLiteral("%1:0").arg(kind), "-show_entries",
             "stream=codec_name,sample_rate,channels,bits_per_sample,nb_frames,"
             "r_frame_rate",
             "-of", "default=nw=1", file},
            &out);
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0) {
                m.insert(QString::fromLatin1(kind) + QLatin1Char('.') + line.left(eq),
                         line.mid(eq + 1).trimmed());
            }
        }
    }
    return m;
}

struct SoundCamera {
    QTemporaryDir dir;
    std::unique_ptr<CaptureService> service;
    QWidget parent;
    std::unique_ptr<CaptureWindow> window;
    std::vector<std::pair<int, QString>> errors;

    SoundCamera() {
        service = std::make_unique<CaptureService>(
            nullptr, nullptr,
            std::vector<DriverEntry>{DriverEntry{
                "cam", "1", [] { return std::make_unique<TestCameraDriver>(nullptr); }}});
        window = std::make_unique<CaptureWindow>(*service, &parent);
        window->setErrorCallback([this](CaptureWindow*, int id, const QString& text) {
            errors.emplace_back(id, text);
            return 1;
        });
        EXPECT_TRUE(window->driverConnect(0));
        EXPECT_TRUE(window->setVideoFormat(DibFormat{160, 120, 24}.header()));
        window->setPreview(false);
        window->setCaptureFile(File().toStdString());
    }
    QString File() const { return dir.filePath(QStringLiteral("SOUND.AVI")); }
    // A sequence of `seconds` at 10 frames a second, with sound asked for.
    bool Capture(UINT master, int seconds) {
        CAPTUREPARMS p;
        p.dwRequestMicroSecPerFrame = 100000;
        p.fMakeUserHitOKToCapture = 0;
        p.fCaptureAudio = 1;
        p.fLimitEnabled = 1;
        p.wTimeLimit = static_cast<UINT>(seconds);
        p.vKeyAbort = 0;
        p.AVStreamMaster = master;
        p.wPercentDropForError = 100;
        window->setCaptureSetup(p);
        return window->captureSequence();
    }
};

TEST(SequenceSound, ThePrivateServersInputIsRecordedBesideTheVideo) {
    PrivateSoundServer server;
    QString why;
    const QString address = server.Start(why);
    if (address.isEmpty()) GTEST_SKIP() << why.toStdString();
    ScopedSoundServer use(address);

    struct Case {
        UINT master;
        WAVEFORMATEX format;
        const char* codec;
    };
    const Case cases[] = {{AVSTREAMMASTER_AUDIO, PcmFormat(22050, 16, 1), "pcm_s16le"},
                          {AVSTREAMMASTER_NONE, PcmFormat(11025, 8, 2), "pcm_u8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        SoundCamera cam;
        ASSERT_TRUE(cam.window->setAudioFormat(c.format));
        ASSERT_TRUE(cam.Capture(c.master, 2));
        EXPECT_TRUE(cam.errors.empty()) << cam.errors.front().second.toStdString();
        const auto s = ProbeStreams(cam.File());
        EXPECT_EQ(s.value("a.codec_name"), c.codec);
        EXPECT_EQ(s.value("a.sample_rate"), QString::number(c.format.nSamplesPerSec));
        EXPECT_EQ(s.value("a.channels"), QString::number(c.format.nChannels));
        EXPECT_EQ(s.value("a.bits_per_sample"), QString::number(c.format.wBitsPerSample));
        // The sound's length: its samples (ffprobe counts them from the stream header) at its rate.
        const double audio = s.value("a.nb_frames").toDouble() / c.format.nSamplesPerSec;
        const int frames = s.value("v.nb_frames").toInt();
        ASSERT_GT(frames, 0);
        EXPECT_GT(audio, 0.0);
        const QStringList rate = s.value("v.r_frame_rate").split(QLatin1Char('/'));
        ASSERT_EQ(rate.size(), 2);
        const double video = frames * rate[1].toDouble() / rate[0].toDouble();
        if (c.master == AVSTREAMMASTER_AUDIO) {
            // The video's rate was made to match: its frames last exactly as long as the sound
            // (to the microsecond of the frame period).
            EXPECT_NEAR(video, audio, frames * 1e-6 + 1e-6)
                << s.value("v.r_frame_rate").toStdString();
        } else {
            EXPECT_EQ(s.value("v.r_frame_rate"), "10/1");
        }
    }
}

TEST(SequenceSound, WithoutASoundServerTheVideoIsRecordedAloneAndTheMissingSoundReported) {
    QTemporaryDir none;
    ScopedSoundServer use(QStringLiteral("unix:") + none.filePath(QStringLiteral("gone")));
    SoundCamera cam;
    EXPECT_TRUE(cam.Capture(AVSTREAMMASTER_AUDIO, 1));
    ASSERT_EQ(cam.errors.size(), 1u);
    EXPECT_EQ(cam.errors[0].first, IDS_CAP_WAVE_OPEN_ERROR);
    EXPECT_TRUE(cam.errors[0].second.contains(cam.File())) << cam.errors[0].second.toStdString();
    EXPECT_TRUE(cam.errors[0].second.contains(QStringLiteral("видео записано без звука")))
        << cam.errors[0].second.toStdString();
    const auto s = ProbeStreams(cam.File());
    EXPECT_FALSE(s.contains("a.codec_name"));
    EXPECT_GT(s.value("v.nb_frames").toInt(), 0);
    // ... and the audio format chooser's metrics fail.
    auto input = desktopAudioInput();
    QString why;
    EXPECT_FALSE(input->available(&why));
    EXPECT_FALSE(why.isEmpty());
    DWORD size = 0;
    const auto acm = desktopAudioCompressionManager(*input);
    EXPECT_NE(acm->acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &size), MMSYSERR_NOERROR);
    // ... with the sound server's own reason for the message.
    EXPECT_TRUE(acm->lastErrorText().contains(QStringLiteral("Connection refused")))
        << acm->lastErrorText().toStdString();
}

TEST(PcmFormat, OnlyRecordableFormatsAreTaken) {
    EXPECT_TRUE(IsRecordablePcm(PcmFormat(44100, 16, 2)));
    EXPECT_TRUE(IsRecordablePcm(PcmFormat(8000, 8, 1)));
    WAVEFORMATEX odd = PcmFormat(22050, 16, 1);
    odd.nBlockAlign = 4;
    const WAVEFORMATEX refused[] = {PcmFormat(22050, 12, 1), PcmFormat(96000, 16, 2),
                                    PcmFormat(22050, 16, 6), odd};
    for (const WAVEFORMATEX& f : refused) EXPECT_FALSE(IsRecordablePcm(f)) << f.wBitsPerSample;
}

}  // namespace
}  // namespace tarnwick
