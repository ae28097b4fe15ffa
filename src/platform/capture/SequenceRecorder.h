// One capture sequence: paces frames at the requested period (or takes every frame of the
// source at period 0), writes each to the capture file, hands it on, counts the dropped ticks
// and ends on a stop, the time limit, the frame limit, a write error or a lost source. The
// clock, the waits and the file are injected, so the pacing rules can be tested on a fake clock.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/AviWriter.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/CaptureRecords.h"

namespace tarnwick {

// How a wait for a frame ended.
enum class FrameArrival {
    Frame,    // the frame is in the out parameter
    Timeout,  // the deadline passed without a frame
    Failed,   // the source failed or ended
    Stopped,  // a stop was asked for
};

// The capture file as the recorder uses it (an AVI file; tests hand in their own).
class SequenceFile {
public:
    virtual ~SequenceFile() = default;
    // Each throws AppError naming the file and the reason.
    virtual void open(const std::string& path, const DibFormat& format, int fpsNum, int fpsDen,
                      const AviCompression& compression) = 0;
    virtual void write(const std::uint8_t* dib) = 0;
    // Empty, or why finishing the file failed.
    virtual std::string close() = 0;
    // Sound beside the video: the format is set before open(); the rate set before close()
    // replaces the video's.
    virtual void setAudio(const WAVEFORMATEX* /*format*/) {}
    virtual void writeAudio(const std::uint8_t* /*data*/, std::size_t /*bytes*/) {}
    virtual void setFinalVideoRate(std::uint32_t /*rate*/, std::uint32_t /*scale*/) {}
};

// `palette`: the colour table of 8-bit frames (grey levels when empty).
std::unique_ptr<SequenceFile> aviSequenceFile(std::vector<RGBQUAD> palette = {});

struct SequenceHooks {
    std::function<std::int64_t()> nowUs;  // a steady clock, microseconds
    // Waits until the time given (processing events) or a stop.
    std::function<void(std::int64_t untilUs)> sleepUntil;
    // Waits for the source's next frame until the time given.
    std::function<FrameArrival(DriverFrame& frame, std::int64_t deadlineUs)> waitFrame;
    // Shows the frame and calls the video-stream callback.
    std::function<void(const DriverFrame& frame, DWORD elapsedMs)> deliver;
    std::function<bool()> stopRequested;
    std::function<void(int id, const QString& text)> status;
    std::function<void(int id, const QString& text)> error;
    // The source failed (reported by the window, once).
    std::function<void()> sourceFailed;
    // Sound, when the sequence records it: its format, what the input has recorded since the
    // last call, and the end of the recording (empty, or how the input failed).
    std::optional<WAVEFORMATEX> audio;
    std::function<void(std::vector<std::uint8_t>& out)> takeAudio;
    std::function<QString()> stopAudio;
    // Frames kept from before the sequence, written first in their order (null: none left).
    std::function<const std::uint8_t*()> leadIn;
};

struct SequenceResult {
    // The video was recorded as asked: no error and no more dropped frames than allowed. A
    // sound that failed is reported but leaves it (the video is whole, recorded alone).
    bool ok = false;
    DWORD frames = 0;
    DWORD dropped = 0;
    DWORD elapsedMs = 0;
    std::int64_t audioBytes = 0;
};

class SequenceRecorder {
public:
    // At period 0, how long the source may stay without a frame before the sequence fails.
    static constexpr std::int64_t kNoFrameLimitUs = 2000000;

    SequenceRecorder(SequenceHooks hooks, std::unique_ptr<SequenceFile> file);

    // Opens `path` (a failure is reported through the error hook and ends the run), records
    // until the sequence ends and closes the file. `progress` is updated as frames come, so a
    // status query inside the stream callback sees the running counts.
    SequenceResult run(const CAPTUREPARMS& parms, const std::string& path, const DibFormat& format,
                       double sourceFps, const AviCompression& compression, CAPSTATUS& progress);

private:
    SequenceHooks h_;
    std::unique_ptr<SequenceFile> file_;
};

}  // namespace tarnwick
