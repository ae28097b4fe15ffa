// The machinery every driver shares: the worker thread and its ordering, the stream's state
// (stopped, starting, running, failed), the frame exchange and its notifier, the chosen format,
// start, stop and the restart of setFormat(). A driver supplies a few hooks: start its stream,
// produce one frame, interrupt a produce that blocks, release its stream.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/capture/CaptureDriver.h"
#include "platform/capture/FrameExchange.h"

namespace tarnwick {

class DriverBase : public CaptureDriver {
public:
    ~DriverBase() override;

    DibFormat format() const override { return format_; }
    // Checks the size against the driver's limits and acceptsFormat(), then restarts a running
    // stream in the new format. A restart that fails restores the previous format and stream;
    // the result is then false and lastError() says why.
    bool setFormat(const DibFormat& format) override;
    void setPacing(Pacing pacing) override { pacing_ = pacing; }
    void setDecodedRows(bool allow) override { decodedRows_ = allow; }
    void start() override;
    void stop() override;
    bool isStarted() const override { return started_; }
    DriverState state() const override { return state_.load(); }
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) override;
    void setFrameReadyNotifier(std::function<void()> notify) override;
    QString lastError() const override { return lastError_; }

protected:
    enum class Produced {
        Frame,    // `dib` holds the frame numbered out.number
        Skip,     // nothing this time (a damaged frame); ask again
        End,      // the source has ended (out.error says so)
        Failed,   // the source failed (out.error says why)
        Stopped,  // a stop was asked for while waiting
    };
    struct Produce {
        std::uint64_t number = 0;
        std::int64_t ptsMicros = 0;
        QString error;
        // Set instead of filling `dib` (only when decodedRowsAllowed()): the frame's rows as the
        // decoder left them, top-down `rowStride` bytes apart in `rowBytes` bytes from `rows`,
        // valid until the next produce().
        const std::uint8_t* rows = nullptr;
        std::ptrdiff_t rowStride = 0;
        std::size_t rowBytes = 0;
    };

    // Starts the stream in format(), on the thread that calls start(); returns why it cannot
    // (empty: started). A failed start is followed by releaseStream().
    virtual QString startStream() = 0;
    // Produces the next frame into `dib` (format().imageBytes() bytes). In real time it runs on
    // the worker thread and may block until the frame is due (sleepUntil) or until
    // interruptStream(); pulled (AsFastAsRead on a driver that can), on the reader's thread.
    virtual Produced produce(std::uint8_t* dib, Produce& out) = 0;
    // Called by stop() on the stopping thread while the worker may be blocked in produce().
    virtual void interruptStream() {}
    // After the worker has ended (or a start failed): gives the stream's resources back.
    virtual void releaseStream() {}
    // Whether the driver can produce frames on the reader's thread when asked (AsFastAsRead).
    virtual bool canPull() const { return true; }
    // Sizes the driver can deliver.
    virtual FrameSize smallestSize() const { return {16, 16}; }
    virtual FrameSize largestSize() const { return {8192, 8192}; }
    virtual bool acceptsFormat(const DibFormat&) const { return true; }
    // "<device>: not started" and the like name the source.
    virtual QString sourceName() const { return name(); }

    // For the worker: sleeps until `due`; false when a stop has been asked for.
    bool sleepUntil(std::chrono::steady_clock::time_point due);
    bool stopRequested() const { return stopFlag_.load(); }
    Pacing pacing() const { return pacing_; }
    bool pulled() const { return pacing_ == Pacing::AsFastAsRead && canPull(); }
    // The reader takes frames as the decoder left them (setDecodedRows), produced when asked.
    bool decodedRowsAllowed() const { return decodedRows_ && pulled(); }
    // While stopped (open(), a source change).
    void setCurrentFormat(const DibFormat& format) { format_ = format; }
    void setLastError(const QString& why) { lastError_ = why; }

private:
    void run();
    void fail(const QString& why, bool failed);

    DibFormat format_;
    Pacing pacing_ = Pacing::RealTime;
    bool decodedRows_ = false;
    std::atomic<bool> started_{false};
    std::atomic<DriverState> state_{DriverState::Stopped};
    std::thread worker_;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    std::atomic<bool> stopFlag_{false};
    FrameExchange exchange_;
    std::function<void()> notify_;
    QString lastError_;  // the reader's side
};

}  // namespace tarnwick
