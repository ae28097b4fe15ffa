// The frames of the last seconds before an activity, so that its recording shows the approach:
// a fixed ring of buffers allocated once per detector run and reused, one frame copied in per
// period of the recording rate, nothing allocated per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/capture/DibFormat.h"

namespace tarnwick {

class PreActivityFrames {
public:
    // Frames kept for `seconds` at `framesPerSecond` (the recording rate): their number,
    // rounded to the nearest whole frame.
    static std::size_t CapacityFor(int seconds, double framesPerSecond);

    // Makes room for `capacity` frames of `format` (0 keeps none) and empties the ring. A
    // frame is kept when at least `periodUs` of its own time have passed since the last one
    // kept (0: every frame). Allocates; call it when the detector starts. Throws
    // std::runtime_error naming the frames and megabytes when memory does not suffice.
    void Reset(std::size_t capacity, const DibFormat& format, std::int64_t periodUs);

    // Offers a frame of the source, stamped `timeUs` (a steady clock or the stream's time): it
    // is copied into the oldest buffer when its period is due. The frame is a bitmap of the
    // format, or with `topDownStride` above 0 its rows lie top-down that many bytes apart; the
    // ring keeps bitmaps either way.
    void Offer(const std::uint8_t* frame, std::int64_t timeUs, std::ptrdiff_t topDownStride = 0);

    std::size_t Capacity() const { return capacity_; }
    std::size_t Size() const { return size_; }
    std::size_t FrameBytes() const { return frameBytes_; }
    // The bytes the ring holds for its frames.
    std::size_t MemoryBytes() const { return storage_.size(); }
    // Frame i (0 the oldest) and its time.
    const std::uint8_t* Frame(std::size_t i) const;
    std::int64_t TimeUs(std::size_t i) const;

    // Hands every frame to `write` oldest first, then empties the ring. Stops early (and
    // still empties) when `write` returns false.
    template <typename Write>
    void Drain(Write&& write) {
        for (std::size_t i = 0; i < size_; ++i) {
            if (!write(Frame(i), TimeUs(i))) break;
        }
        Clear();
    }
    void Clear() { size_ = 0; }

private:
    std::size_t Slot(std::size_t i) const { return (first_ + i) % capacity_; }

    std::vector<std::uint8_t> storage_;
    std::vector<std::int64_t> times_;
    DibFormat format_;
    std::size_t capacity_ = 0;
    std::size_t frameBytes_ = 0;
    std::size_t first_ = 0;
    std::size_t size_ = 0;
    std::int64_t periodUs_ = 0;
    std::int64_t nextDueUs_ = 0;
};

}  // namespace tarnwick
