// A V4L2 device played from recorded buffers, for tests of the camera driver without a camera.
// It answers the driver's ioctls from a small table of layouts and sizes, hands out the frames
// pushed into it (one DQBUF per frame, pollable through an eventfd) and counts what the driver
// maps, unmaps, opens and closes.
#pragma once

#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture/V4l2Driver.h"

namespace tarnwick::testing {

// Every ioctl, mmap and munmap holds m_, so one thread can push frames while another dequeues
// them. The device descriptor is the eventfd itself, so a poll on it turns readable once per
// pushed frame.
class RecordedCamera : public V4l2Io {
public:
    // A format request for a pixel format not listed here is answered with the first layout, so
    // any test that sets a format needs at least one layout. With listSizes false, a layout's
    // sizes must also be non-empty.
    struct Layout {
        std::uint32_t pixelFormat;
        std::vector<FrameSize> sizes;
    };
    // A frame with an error is taken from the queue without using a buffer. Otherwise its bytes
    // are copied into the oldest queued buffer and cut to that buffer's size, while bytesused
    // still reports the full pushed length.
    struct Frame {
        std::vector<std::uint8_t> bytes;
        std::uint32_t flags = 0;
        int error = 0;  // DQBUF fails with this errno instead
    };

    // The device's layouts and sizes; listSizes false: VIDIOC_ENUM_FRAMESIZES is not supported
    // and VIDIOC_TRY_FMT answers with the listed size nearest below the one asked for.
    std::vector<Layout> layouts;
    bool listSizes = true;
    // What VIDIOC_S_FMT answers with instead of the request, and the padding of its rows.
    std::optional<FrameSize> forcedSize;
    // These overrides are applied in answer(), so VIDIOC_TRY_FMT reports them as well, and S_FMT
    // stores them as the current format.
    std::optional<std::uint32_t> forcedLayout;
    std::uint32_t rowPadding = 0;
    // Compared with the index that mmap derives from the offset; -1 matches no buffer.
    int failMmapAt = -1;      // buffer whose mapping fails
    // A failing VIDIOC_STREAMON is not counted in streamOns.
    int failStreamOnErr = 0;  // VIDIOC_STREAMON fails with this errno
    // Reached only by enumeration with V4L2_CTRL_FLAG_NEXT_CTRL; ids without a value in `values`
    // fail VIDIOC_G_CTRL with EACCES.
    std::map<std::uint32_t, v4l2_queryctrl> controls;
    std::map<std::uint32_t, std::int32_t> values;
    // A null entry marks a menu index that VIDIOC_QUERYMENU rejects with EINVAL.
    std::map<std::uint32_t, std::vector<const char*>> menus;

    // close() never closes the eventfd, so it lives until the camera is destroyed.
    ~RecordedCamera() override {
        if (event_ >= 0) ::close(event_);
    }

    // Each push adds one to the eventfd counter, and each read by VIDIOC_DQBUF takes exactly one
    // (EFD_SEMAPHORE). The write happens outside the lock; its result is ignored.
    void push(Frame f) {
        {
            std::lock_guard lock(m_);
            frames_.push_back(std::move(f));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(event_, &one, sizeof one);
    }

    // Counts.
    int opens = 0, closes = 0, streamOns = 0, streamOffs = 0, buffersFreed = 0;
    // Mappings still live: each successful mmap adds one and each matching munmap removes one,
    // while mapsEver only grows.
    int mapped() const {
        std::lock_guard lock(m_);
        return static_cast<int>(maps_.size());
    }
    int mapsEver = 0;
    // The format last stored by VIDIOC_S_FMT, or all zeros before that.
    v4l2_pix_format current() const {
        std::lock_guard lock(m_);
        return fmt_;
    }

    // The eventfd is made on the first open; later opens return the same descriptor, and frames
    // pushed earlier stay signalled. The path and flags are ignored.
    int open(const char*, int) override {
        ++opens;
        if (event_ < 0) event_ = ::eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
        return event_;
    }
    // Only closes of the device descriptor are counted, and nothing is really closed.
    int close(int fd) override {
        if (fd == event_) ++closes;
        return 0;
    }
    // The buffer index comes from the offset that VIDIOC_QUERYBUF gave out: offset 2 * kPage maps
    // buffer 2. The length must equal that buffer's size. The returned pointer is the buffer's own
    // storage, so what DQBUF copies in is seen through the mapping.
    void* mmap(std::size_t length, int, std::int64_t offset) override {
        std::lock_guard lock(m_);
        const auto index = static_cast<std::size_t>(offset / kPage);
        if (static_cast<int>(index) == failMmapAt || index >= buffers_.size() ||
            length != buffers_[index].size()) {
            errno = ENOMEM;
            return MAP_FAILED;
        }
        ++mapsEver;
        maps_[buffers_[index].data()] = length;
        return buffers_[index].data();
    }
    // Only an exact start and length of a live mapping is accepted.
    int munmap(void* start, std::size_t length) override {
        std::lock_guard lock(m_);
        auto it = maps_.find(start);
        if (it == maps_.end() || it->second != length) {
            errno = EINVAL;
            return -1;
        }
        maps_.erase(it);
        return 0;
    }

    int ioctl(int, unsigned long request, void* arg) override {
        std::lock_guard lock(m_);
        switch (request) {
            case VIDIOC_ENUM_FMT: {
                auto* d = static_cast<v4l2_fmtdesc*>(arg);
                if (d->index >= layouts.size()) return fail(EINVAL);
                d->pixelformat = layouts[d->index].pixelFormat;
                d->flags = 0;
                return 0;
            }
            // The listSizes check comes before the index check, so with listing off every format
            // gets ENOTTY. Listed sizes are always reported as discrete.
            case VIDIOC_ENUM_FRAMESIZES: {
                auto* fs = static_cast<v4l2_frmsizeenum*>(arg);
                const Layout* l = find(fs->pixel_format);
                if (!listSizes) return fail(ENOTTY);
                if (l == nullptr || fs->index >= l->sizes.size()) return fail(EINVAL);
                fs->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                fs->discrete.width = static_cast<std::uint32_t>(l->sizes[fs->index].width);
                fs->discrete.height = static_cast<std::uint32_t>(l->sizes[fs->index].height);
                return 0;
            }
            case VIDIOC_TRY_FMT:
            case VIDIOC_S_FMT: {
                auto* f = static_cast<v4l2_format*>(arg);
                // The format cannot change while buffers are allocated. Only S_FMT stores the
                // answer; TRY_FMT just fills in the request.
                if (request == VIDIOC_S_FMT && !buffers_.empty()) return fail(EBUSY);
                answer(f->fmt.pix);
                if (request == VIDIOC_S_FMT) fmt_ = f->fmt.pix;
                return 0;
            }
            case VIDIOC_G_FMT:
                static_cast<v4l2_format*>(arg)->fmt.pix = fmt_;
                return 0;
            // A count of 0 frees all buffers and forgets the queued ones, unless one is still
            // mapped. Any other count allocates exactly that many zeroed buffers of the current
            // sizeimage and leaves r->count as it was.
            case VIDIOC_REQBUFS: {
                auto* r = static_cast<v4l2_requestbuffers*>(arg);
                if (r->count == 0) {
                    if (!maps_.empty()) return fail(EBUSY);  // still mapped
                    buffers_.clear();
                    queued_.clear();
                    ++buffersFreed;
                    return 0;
                }
                buffers_.assign(r->count, std::vector<std::uint8_t>(fmt_.sizeimage, 0));
                return 0;
            }
            case VIDIOC_QUERYBUF: {
                auto* b = static_cast<v4l2_buffer*>(arg);
                if (b->index >= buffers_.size()) return fail(EINVAL);
                b->length = static_cast<std::uint32_t>(buffers_[b->index].size());
                b->m.offset = b->index * kPage;
                return 0;
            }
            case VIDIOC_QBUF: {
                auto* b = static_cast<v4l2_buffer*>(arg);
                if (b->index >= buffers_.size()) return fail(EINVAL);
                // No check for duplicates or for streaming, so one index can be queued twice.
                queued_.push_back(b->index);
                return 0;
            }
            case VIDIOC_DQBUF: {
                auto* b = static_cast<v4l2_buffer*>(arg);
                std::uint64_t count = 0;
                // The eventfd is non-blocking, so with no pushed frame left this read fails and
                // DQBUF returns EAGAIN at once.
                if (::read(event_, &count, sizeof count) != sizeof count) return fail(EAGAIN);
                if (frames_.empty() || queued_.empty()) return fail(EAGAIN);
                Frame f = std::move(frames_.front());
                frames_.pop_front();
                if (f.error != 0) return fail(f.error);
                const std::uint32_t index = queued_.front();
                queued_.pop_front();
                auto& buf = buffers_[index];
                const std::size_t n = std::min(buf.size(), f.bytes.size());
                std::memcpy(buf.data(), f.bytes.data(), n);
                b->index = index;
                b->bytesused = static_cast<std::uint32_t>(f.bytes.size());
                b->flags = f.flags;
                // Timestamps step by 1/30 s from 1000 s: the first frame gets 1000 s 33333 µs, and
                // frame 31 gets 1001 s 33333 µs.
                ++sequence_;
                b->timestamp.tv_sec = 1000 + sequence_ / 30;
                b->timestamp.tv_usec = static_cast<long>(sequence_ % 30) * 33333;
                return 0;
            }
            case VIDIOC_STREAMON:
                if (failStreamOnErr != 0) return fail(failStreamOnErr);
                ++streamOns;
                streaming_ = true;
                return 0;
            case VIDIOC_STREAMOFF:
                ++streamOffs;
                streaming_ = false;
                // Pushed frames survive a stream-off, but queued buffers must be queued again.
                queued_.clear();
                return 0;
            case VIDIOC_G_PARM: {
                auto* p = static_cast<v4l2_streamparm*>(arg);
                // The frame interval is always 1/30, whatever format is set.
                p->parm.capture.timeperframe = {1, 30};
                return 0;
            }
            case VIDIOC_QUERYCTRL: {
                auto* q = static_cast<v4l2_queryctrl*>(arg);
                if (!(q->id & V4L2_CTRL_FLAG_NEXT_CTRL)) return fail(EINVAL);
                // upper_bound finds the first id strictly above the one asked for, so an id of 0 |
                // NEXT_CTRL yields the smallest control. The map key then overrides the id of the
                // stored struct.
                auto it = controls.upper_bound(q->id & ~V4L2_CTRL_FLAG_NEXT_CTRL);
                if (it == controls.end()) return fail(EINVAL);
                *q = it->second;
                q->id = it->first;
                return 0;
            }
            case VIDIOC_G_CTRL: {
                auto* c = static_cast<v4l2_control*>(arg);
                auto it = values.find(c->id);
                if (it == values.end()) return fail(EACCES);
                c->value = it->second;
                return 0;
            }
            case VIDIOC_QUERYMENU: {
                auto* m = static_cast<v4l2_querymenu*>(arg);
                auto it = menus.find(m->id);
                if (it == menus.end() || m->index >= it->second.size() ||
                    it->second[m->index] == nullptr)
                    return fail(EINVAL);
                std::strncpy(reinterpret_cast<char*>(m->name), it->second[m->index],
                             sizeof m->name - 1);
                return 0;
            }
            default:
                return fail(ENOTTY);
        }
    }

private:
    // Offset stride per buffer: mmap divides an offset by it to find the buffer's index.
    static constexpr std::uint32_t kPage = 1 << 24;

    static int fail(int e) {
        errno = e;
        return -1;
    }
    const Layout* find(std::uint32_t pf) const {
        for (const Layout& l : layouts)
            if (l.pixelFormat == pf) return &l;
        return nullptr;
    }
    // The device's answer to a format request.
    void answer(v4l2_pix_format& p) const {
        // Sizes are snapped only when listing is off. Example with 640x480 and 320x240: a request
        // for 500x400 gets 320x240 (the wider fitting size), 100x100 fits none and gets the first
        // listed, and a tie in width keeps the earlier size.
        const Layout* l = find(p.pixelformat);
        if (l == nullptr) l = &layouts.front();
        p.pixelformat = l->pixelFormat;
        if (!listSizes) {
            // The largest size not above the request, else the smallest.
            const FrameSize* best = nullptr;
            for (const FrameSize& s : l->sizes) {
                const bool fits =
                    s.width <= static_cast<int>(p.width) && s.height <= static_cast<int>(p.height);
                if (fits && (best == nullptr || s.width > best->width)) best = &s;
            }
            if (best == nullptr) best = &l->sizes.front();
            p.width = static_cast<std::uint32_t>(best->width);
            p.height = static_cast<std::uint32_t>(best->height);
        }
        if (forcedLayout) p.pixelformat = *forcedLayout;
        if (forcedSize) {
            p.width = static_cast<std::uint32_t>(forcedSize->width);
            p.height = static_cast<std::uint32_t>(forcedSize->height);
        }
        // Example: YUYV at 640x480 with rowPadding 64 gives bytesperline 1344 and sizeimage
        // 645120. MJPEG ignores the padding and uses width * height.
        const std::uint32_t bpp = p.pixelformat == V4L2_PIX_FMT_YUYV ? 2 : 1;
        p.bytesperline = p.width * bpp + rowPadding;
        p.sizeimage = p.bytesperline * p.height * (p.pixelformat == V4L2_PIX_FMT_NV12 ? 2 : 1);
        if (p.pixelformat == V4L2_PIX_FMT_MJPEG) p.sizeimage = p.width * p.height;
        p.field = V4L2_FIELD_NONE;
    }

    // Mutable so that the const readers mapped() and current() can lock.
    mutable std::mutex m_;
    // Counts frames pushed but not yet dequeued.
    int event_ = -1;
    std::deque<Frame> frames_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    // Buffer indexes in VIDIOC_QBUF order; DQBUF fills the front one.
    std::deque<std::uint32_t> queued_;
    // Start address to length for every live mapping; a non-empty map blocks freeing by
    // VIDIOC_REQBUFS.
    std::map<void*, std::size_t> maps_;
    v4l2_pix_format fmt_{};
    bool streaming_ = false;
    std::uint64_t sequence_ = 0;
};

}  // namespace tarnwick::testing
