// Sound for sequence capture: PCM from the default input of the desktop's sound server, spoken
// to with the PulseAudio protocol (which PipeWire serves too) through libpulse-simple. A worker
// thread reads the input and keeps what came; the capture takes it as frames go by.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/capture/CaptureRecords.h"

namespace tarnwick {

class AudioInput {
public:
    virtual ~AudioInput() = default;
    // Whether the server answers and has a default input; `why` says why not.
    virtual bool available(QString* why) = 0;
    // The PCM formats the input records (the server converts any of them from its own).
    virtual std::vector<WAVEFORMATEX> formats() = 0;
    // Starts recording in `format`; false (and why) when the server or the input refuses.
    virtual bool start(const WAVEFORMATEX& format, QString* why) = 0;
    // Appends the bytes recorded since the last call (whole sample frames) to `out`.
    virtual void take(std::vector<std::uint8_t>& out) = 0;
    // Stops recording; what came until then can still be taken. The first failure of the
    // stream while it ran, or empty.
    virtual QString stop() = 0;
};

// The desktop's sound server.
std::unique_ptr<AudioInput> desktopAudioInput();

// A PCM format record with the derived fields filled in.
WAVEFORMATEX PcmFormat(std::uint32_t rate, int bits, int channels);
// True for a PCM record the capture can record: 8 or 16 bits, 1 or 2 channels, 8000 to 48000
// samples a second, and the block size and byte rate that follow from them.
bool IsRecordablePcm(const WAVEFORMATEX& format);

}  // namespace tarnwick
