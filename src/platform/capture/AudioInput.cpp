/*
 * Records PCM from the sound server's default input through blocking libpulse-simple calls on a
 * worker thread. start() opens a record stream with reads of about 20 ms and launches readLoop,
 * which appends each chunk it reads to a mutex-guarded pending buffer. take() moves those bytes
 * out to the caller. stop() clears the running flag, joins the worker, frees the stream and
 * returns any read failure. PcmFormat builds the format records and IsRecordablePcm checks them;
 * formats() offers each table rate with 8 or 16 bits, mono or stereo (28 records).
 */
#include "platform/capture/AudioInput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QByteArray>
#include <QCoreApplication>
#include <atomic>
#include <mutex>
#include <thread>

namespace tarnwick {

namespace {

// Every rate here lies within the 8000 to 48000 range that IsRecordablePcm accepts, so each record
// formats() returns can be started.
constexpr std::uint32_t kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

pa_sample_spec SampleFormatOf(const WAVEFORMATEX& f) {
    pa_sample_spec sampleFormat{};
    // Any width other than 8 bits becomes signed 16-bit little-endian; 8-bit PCM is unsigned,
    // hence U8.
    sampleFormat.format = f.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleFormat.rate = f.nSamplesPerSec;
    sampleFormat.channels = static_cast<std::uint8_t>(f.nChannels);
    return sampleFormat;
}

QByteArray StreamName(const char* text) {
    return QCoreApplication::translate("tarnwick::AudioInput", text).toUtf8();
}

QString PulseError(int error) {
    return QString::fromUtf8(pa_strerror(error));
}

class PulseAudioInput final : public AudioInput {
public:
    ~PulseAudioInput() override { stop(); }

    bool available(QString* why) override {
        // A short record stream on the default input: it needs the server and its source.
        const pa_sample_spec sampleFormat = SampleFormatOf(PcmFormat(11025, 8, 1));
        int error = 0;
        // The stream's name is shown by the desktop's volume control.
        const QByteArray name =
            StreamName(QT_TRANSLATE_NOOP("tarnwick::AudioInput", "Звуковой формат"));
        // Null server and device mean the default server and its default source; the stream is
        // freed at once, since only whether it opens matters.
        pa_simple* s = pa_simple_new(nullptr, "Tarnwick", PA_STREAM_RECORD, nullptr,
                                     name.constData(), &sampleFormat, nullptr, nullptr, &error);
        if (s == nullptr) {
            if (why != nullptr)
                *why =
                    QCoreApplication::translate("tarnwick::AudioInput", "Нет звукового входа: %1")
                        .arg(PulseError(error));
            return false;
        }
        pa_simple_free(s);
        return true;
    }

    std::vector<WAVEFORMATEX> formats() override {
        std::vector<WAVEFORMATEX> out;
        for (const std::uint32_t rate : kRates) {
            for (const int bits : {8, 16}) {
                for (const int channels : {1, 2}) out.push_back(PcmFormat(rate, bits, channels));
            }
        }
        return out;
    }

    bool start(const WAVEFORMATEX& format, QString* why) override {
        // Assigning a new thread to a still-joinable worker_ would call std::terminate, so any
        // earlier run is joined and freed first.
        stop();
        if (!IsRecordablePcm(format)) {
            if (why != nullptr)
                *why = QCoreApplication::translate("tarnwick::AudioInput",
                                                   "этот звуковой формат записать нельзя");
            return false;
        }
        const pa_sample_spec sampleFormat = SampleFormatOf(format);
        // Reads of about 20 ms keep the capture's share of sound close to its frames.
        const std::uint32_t chunk = std::max<std::uint32_t>(
            format.nBlockAlign,
            format.nAvgBytesPerSec / 50 / format.nBlockAlign * format.nBlockAlign);
        pa_buffer_attr attr{};
        // (uint32_t)-1 lets the server pick the maximum; fragsize asks it to deliver in
        // chunk-sized pieces.
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = chunk;
        int error = 0;
        const QByteArray name =
            StreamName(QT_TRANSLATE_NOOP("tarnwick::AudioInput", "Запись видеопоследовательности"));
        stream_ = pa_simple_new(nullptr, "Tarnwick", PA_STREAM_RECORD, nullptr, name.constData(),
                                &sampleFormat, nullptr, &attr, &error);
        if (stream_ == nullptr) {
            if (why != nullptr)
                *why =
                    QCoreApplication::translate("tarnwick::AudioInput", "Нет звукового входа: %1")
                        .arg(PulseError(error));
            return false;
        }
        // Set before the thread starts, or readLoop would exit at once; failure_ is cleared so
        // stop() reports only this run.
        running_ = true;
        failure_.clear();
        worker_ = std::thread([this, chunk] { readLoop(chunk); });
        return true;
    }

    void take(std::vector<std::uint8_t>& out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        out.insert(out.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

    QString stop() override {
        // Nothing is running, so there is nothing to report.
        if (!worker_.joinable() && stream_ == nullptr) return {};
        running_ = false;
        // The worker uses stream_, so it is joined before the stream is freed; it sees running_
        // only after its current blocking read returns.
        if (worker_.joinable()) worker_.join();
        if (stream_ != nullptr) {
            pa_simple_free(stream_);
            stream_ = nullptr;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // pending_ is left as it is, so take() still yields the last reads after stop().
        return failure_;
    }

private:
    void readLoop(std::uint32_t chunk) {
        std::vector<std::uint8_t> buffer(chunk);
        while (running_) {
            int error = 0;
            // The read blocks until the whole buffer is filled, so each pass appends exactly chunk
            // bytes. A failure records its reason and ends the thread.
            if (pa_simple_read(stream_, buffer.data(), buffer.size(), &error) < 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                failure_ =
                    QCoreApplication::translate("tarnwick::AudioInput", "Звуковой вход отказал: %1")
                        .arg(PulseError(error));
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.insert(pending_.end(), buffer.begin(), buffer.end());
        }
    }

    pa_simple* stream_ = nullptr;
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::vector<std::uint8_t> pending_;
    QString failure_;
};

}  // namespace

WAVEFORMATEX PcmFormat(std::uint32_t rate, int bits, int channels) {
    WAVEFORMATEX f;
    f.wFormatTag = 1;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<WORD>(bits);
    // For example, 16-bit stereo gives 4 bytes a frame, and at 22050 Hz that is 88200 bytes a
    // second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

bool IsRecordablePcm(const WAVEFORMATEX& f) {
    // Requiring the derived fields to match keeps nBlockAlign nonzero and consistent with the byte
    // rate, which start()'s chunk arithmetic divides by.
    return f.wFormatTag == 1 && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 8000 &&
           f.nSamplesPerSec <= 48000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

std::unique_ptr<AudioInput> desktopAudioInput() {
    return std::make_unique<PulseAudioInput>();
}

}  // namespace tarnwick
