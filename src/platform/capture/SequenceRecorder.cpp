#include "platform/capture/SequenceRecorder.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "core/AppError.h"
#include "platform/capture/FrameRate.h"

namespace tarnwick {

namespace {

class AviSequenceFile final : public SequenceFile {
public:
    explicit AviSequenceFile(std::vector<RGBQUAD> palette) {
        writer_.setPalette(std::move(palette));
    }
    void open(const std::string& path, const DibFormat& format, int fpsNum, int fpsDen,
              const AviCompression& compression) override {
        writer_.open(path, format, fpsNum, fpsDen, compression);
    }
    void write(const std::uint8_t* dib) override { writer_.write(dib); }
    std::string close() override { return writer_.close(); }
    void setAudio(const WAVEFORMATEX* format) override { writer_.setAudio(format); }
    void writeAudio(const std::uint8_t* data, std::size_t bytes) override {
        writer_.writeAudio(data, bytes);
    }
    void setFinalVideoRate(std::uint32_t rate, std::uint32_t scale) override {
        writer_.setFinalVideoRate(rate, scale);
    }

private:
    AviWriter writer_;
};

}  // namespace

std::unique_ptr<SequenceFile> aviSequenceFile(std::vector<RGBQUAD> palette) {
    return std::make_unique<AviSequenceFile>(std::move(palette));
}

SequenceRecorder::SequenceRecorder(SequenceHooks hooks, std::unique_ptr<SequenceFile> file)
    : h_(std::move(hooks)), file_(std::move(file)) {}

SequenceResult SequenceRecorder::run(const CAPTUREPARMS& parms, const std::string& path,
                                     const DibFormat& format, double sourceFps,
                                     const AviCompression& compression, CAPSTATUS& progress) {
    SequenceResult res;
    const std::int64_t periodUs = parms.dwRequestMicroSecPerFrame;
    int fpsNum = 25;
    int fpsDen = 1;
    SequenceRateFraction(parms.dwRequestMicroSecPerFrame, sourceFps, fpsNum, fpsDen);
    const QString fileName = QString::fromStdString(path);
    const bool withAudio = h_.audio.has_value() && h_.takeAudio;
    std::vector<std::uint8_t> sound;
    // The sound recorded so far goes into the file beside the frames; a sound that cannot be
    // written ends the sound, never the video.
    bool soundWrites = withAudio;
    auto writeSound = [&] {
        if (!withAudio) return;
        sound.clear();
        h_.takeAudio(sound);
        if (!soundWrites || sound.empty()) return;
        try {
            file_->writeAudio(sound.data(), sound.size());
            res.audioBytes += static_cast<std::int64_t>(sound.size());
        } catch (const AppError& e) {
            soundWrites = false;
            h_.error(e.number(), QString::fromStdString(e.description()));
        }
    };
    // A write that failed ends the recording; it is told once the file is closed, with what the
    // file kept.
    int writeFailure = 0;
    QString writeFailureText;
    auto writeFailed = [&](const AppError& e) {
        writeFailure = e.number();
        writeFailureText = QString::fromStdString(e.description());
        res.ok = false;
    };
    try {
        file_->setAudio(withAudio ? &*h_.audio : nullptr);
        file_->open(path, format, fpsNum, fpsDen, compression);
    } catch (const AppError& e) {
        if (h_.stopAudio) h_.stopAudio();
        h_.error(e.number(), QString::fromStdString(e.description()));
        return res;
    }
    h_.status(IDS_CAP_BEGIN,
              QCoreApplication::translate("tarnwick::SequenceRecorder", "Capture Start"));
    // Sound from before the start is not part of the sequence.
    if (withAudio) h_.takeAudio(sound);

    res.ok = true;
    if (h_.leadIn) {
        // Frames from before the start take the first places of the file; they are not
        // handed on again, and the pacing of the new frames starts after them.
        while (const std::uint8_t* earlier = h_.leadIn()) {
            try {
                file_->write(earlier);
            } catch (const AppError& e) {
                writeFailed(e);
                break;
            }
            ++res.frames;
        }
        progress.dwCurrentVideoFrame = res.frames;
    }
    const std::int64_t startUs = h_.nowUs();
    const std::int64_t limitUs =
        parms.fLimitEnabled ? static_cast<std::int64_t>(parms.wTimeLimit) * 1000000 : -1;
    auto elapsedMs = [&] { return static_cast<DWORD>((h_.nowUs() - startUs) / 1000); };
    std::uint64_t ticks = 0;
    while (res.ok && !h_.stopRequested()) {
        if (limitUs >= 0 && h_.nowUs() - startUs >= limitUs) break;
        if (parms.dwIndexSize > 0 && res.frames >= parms.dwIndexSize) break;
        // The frame of this tick: at its due time, taken until the next tick is due; at period 0
        // the source's next frame, within kNoFrameLimitUs.
        std::int64_t deadlineUs = h_.nowUs() + kNoFrameLimitUs;
        if (periodUs > 0) {
            const std::int64_t dueUs = startUs + static_cast<std::int64_t>(ticks) * periodUs;
            // A frame due at or after the time limit is not part of the sequence.
            if (limitUs >= 0 && dueUs - startUs >= limitUs) break;
            h_.sleepUntil(dueUs);
            if (h_.stopRequested()) break;
            deadlineUs = dueUs + periodUs;
        }
        DriverFrame f;
        const FrameArrival r = h_.waitFrame(f, deadlineUs);
        if (r == FrameArrival::Stopped) break;
        if (r == FrameArrival::Timeout) {
            if (periodUs > 0) {
                ++res.dropped;
                ++ticks;
                continue;
            }
            h_.error(IDS_CAP_NO_FRAME_CAP_ERROR,
                     QCoreApplication::translate("tarnwick::SequenceRecorder",
                                                 "Из источника видео не получено ни одного кадра"));
            res.ok = false;
            break;
        }
        if (r == FrameArrival::Failed) {
            h_.sourceFailed();
            res.ok = false;
            break;
        }
        try {
            file_->write(f.data);
        } catch (const AppError& e) {
            writeFailed(e);
            break;
        }
        writeSound();
        ++res.frames;
        ++ticks;
        progress.dwCurrentVideoFrame = res.frames;
        progress.dwCurrentVideoFramesDropped = res.dropped;
        progress.dwCurrentTimeElapsedMS = elapsedMs();
        h_.deliver(f, progress.dwCurrentTimeElapsedMS);
        h_.status(IDS_CAP_STAT_VIDEOCURRENT,
                  QCoreApplication::translate("tarnwick::SequenceRecorder",
                                              "Captured %1 frames (%2 dropped) %3 sec.")
                      .arg(res.frames)
                      .arg(res.dropped)
                      .arg(progress.dwCurrentTimeElapsedMS / 1000.0, 0, 'f', 3));
        if (periodUs > 0) {
            // Ticks that have passed while this frame was handled are dropped frames.
            const auto due = static_cast<std::uint64_t>((h_.nowUs() - startUs) / periodUs);
            if (due > ticks) {
                res.dropped += static_cast<DWORD>(due - ticks);
                ticks = due;
            }
        }
    }
    if (withAudio) {
        const QString failure = h_.stopAudio ? h_.stopAudio() : QString();
        writeSound();
        if (!failure.isEmpty()) h_.error(IDS_CAP_WAVE_OPEN_ERROR, failure);
        // Sound as the master: the frames are spread over the sound's length, so that the two
        // streams end together.
        const DWORD bytesPerSec = h_.audio->nAvgBytesPerSec;
        if (parms.AVStreamMaster == AVSTREAMMASTER_AUDIO && res.audioBytes > 0 && res.frames > 0 &&
            bytesPerSec > 0) {
            const double usPerFrame = static_cast<double>(res.audioBytes) * 1e6 /
                                      (static_cast<double>(bytesPerSec) * res.frames);
            file_->setFinalVideoRate(1000000, static_cast<std::uint32_t>(std::max<long long>(
                                                  1, std::llround(usPerFrame))));
        }
    }
    const std::string closeError = file_->close();
    if (writeFailure != 0) {
        // The file ends with its last whole frame, at the rate it was recorded with.
        const double seconds = static_cast<double>(res.frames) * fpsDen / fpsNum;
        h_.error(writeFailure,
                 QCoreApplication::translate("tarnwick::SequenceRecorder",
                                             "%1. В файле сохранено кадров: %2 (%3 с).")
                     .arg(writeFailureText, QString::number(res.frames),
                          QString::number(seconds, 'f', 1)));
    } else if (!closeError.empty()) {
        h_.error(IDS_CAP_FILE_WRITE_ERROR, QString::fromStdString(closeError));
        res.ok = false;
    }
    res.elapsedMs = elapsedMs();
    progress.dwCurrentVideoFrame = res.frames;
    progress.dwCurrentVideoFramesDropped = res.dropped;
    progress.dwCurrentTimeElapsedMS = res.elapsedMs;
    const DWORD total = res.frames + res.dropped;
    if (res.ok && total > 0 && parms.wPercentDropForError < 100 &&
        res.dropped * 100 > parms.wPercentDropForError * total) {
        // Every frame taken is in the file, but too few were taken: the sequence failed.
        res.ok = false;
        h_.error(IDS_CAP_RECORDING_ERROR,
                 QCoreApplication::translate("tarnwick::SequenceRecorder",
                                             "При записи в %4 пропущено %1 из %2 кадров (%3%).")
                     .arg(res.dropped)
                     .arg(total)
                     .arg(res.dropped * 100.0 / total, 0, 'f', 1)
                     .arg(fileName));
    }
    h_.status(IDS_CAP_STAT_VIDEOONLY,
              QCoreApplication::translate("tarnwick::SequenceRecorder",
                                          "Captured %1 frames (%2 dropped) %3 sec. to %4")
                  .arg(res.frames)
                  .arg(res.dropped)
                  .arg(res.elapsedMs / 1000.0, 0, 'f', 3)
                  .arg(fileName));
    h_.status(IDS_CAP_END,
              QCoreApplication::translate("tarnwick::SequenceRecorder", "Capture End"));
    return res;
}

}  // namespace tarnwick
