// Owners for FFmpeg objects (one deleter per kind, so every path frees them), the text of an
// FFmpeg error code, and the interrupt check that FFmpeg's blocking reads call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tarnwick {

struct AvCodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwsContextFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
// An opened input (avformat_open_input); a context that was only allocated is freed the same way.
struct AvInputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputClose>;

// The text of an FFmpeg error code ("Connection refused", "Invalid data found ...").
std::string averr(int code);

// The check that FFmpeg calls while it blocks in an open or a read: it gives up when a stop is
// asked for, when the deadline has passed, or when the extra predicate says so. Set its address
// as AVIOInterruptCB::opaque with `callback`; it must outlive the FFmpeg context.
class FfmpegInterrupt {
public:
    using Clock = std::chrono::steady_clock;

    static int callback(void* opaque) noexcept {
        return static_cast<FfmpegInterrupt*>(opaque)->check() ? 1 : 0;
    }
    AVIOInterruptCB hook() { return AVIOInterruptCB{&FfmpegInterrupt::callback, this}; }

    // Gives up every blocking call from now on (any thread), until reset().
    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_.load(); }
    // Blocking calls give up at `deadline` (Clock::time_point::max(): never).
    void setDeadline(Clock::time_point deadline) {
        deadlineTicks_ = deadline.time_since_epoch().count();
    }
    void clearDeadline() { setDeadline(Clock::time_point::max()); }
    // How long one blocking open or read may wait (zero: without a limit of its own); set it
    // before the first call, on the thread that then calls.
    void setWaitLimit(Clock::duration limit) { waitLimit_ = limit; }
    Clock::duration waitLimit() const { return waitLimit_; }
    // Gives the call about to block the wait limit from now.
    void armWait() {
        if (waitLimit_ > Clock::duration::zero()) {
            setDeadline(Clock::now() + waitLimit_);
        } else {
            clearDeadline();
        }
    }
    // An extra reason to give up, asked on the blocking thread (must not throw).
    void setPredicate(std::function<bool()> giveUp) { predicate_ = std::move(giveUp); }
    void reset() {
        stop_ = false;
        fired_ = false;
        timedOut_ = false;
        clearDeadline();
    }
    // Whether a call was given up since the last reset().
    bool fired() const { return fired_.load(); }
    // Whether a call was given up at its deadline since the last reset() (later calls may
    // fail at once with the same error, after a new deadline has been armed).
    bool timedOut() const { return timedOut_.load(); }
    bool deadlinePassed() const {
        return Clock::now().time_since_epoch().count() >= deadlineTicks_.load();
    }

private:
    bool check() noexcept {
        const bool late = deadlinePassed();
        if (late) timedOut_ = true;
        bool give = stop_.load() || late;
        if (!give && predicate_) {
            try {
                give = predicate_();
            } catch (...) {
                give = true;
            }
        }
        if (give) fired_ = true;
        return give;
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> fired_{false};
    std::atomic<bool> timedOut_{false};
    std::atomic<Clock::rep> deadlineTicks_{Clock::time_point::max().time_since_epoch().count()};
    std::function<bool()> predicate_;
    Clock::duration waitLimit_{};
};

}  // namespace tarnwick
