// Pipes, FIFOs and terminals read by FFmpeg through I/O of our own. FFmpeg's file and pipe
// protocols block in open() and read() inside the kernel, where no interrupt check is ever
// asked: a FIFO without a writer, or a writer that stalls, would hold the reader for ever. Here
// a FIFO is opened without waiting for its writer, and every wait for data is a poll() in short
// slices that asks the interrupt check (a stop, the deadline) between them.
#pragma once

#include <memory>
#include <string>

#include "platform/capture/FfmpegSupport.h"

namespace tarnwick {

class PipeInput {
public:
    // For "pipe:" (standard input), "pipe:N" (descriptor N, left open) or the path of a FIFO or
    // a character device (opened here): the input to read it by. Null for anything else (a
    // regular file, a URL), which FFmpeg opens itself; null with *error set to the errno when
    // the path cannot be opened. `interrupt` must outlive the input.
    static std::unique_ptr<PipeInput> open(const std::string& source, FfmpegInterrupt& interrupt,
                                           int* error);
    ~PipeInput();
    PipeInput(const PipeInput&) = delete;
    PipeInput& operator=(const PipeInput&) = delete;

    // For AVFormatContext::pb (with AVFMT_FLAG_CUSTOM_IO); it cannot seek.
    AVIOContext* io() const { return io_; }

private:
    PipeInput(int fd, bool owned, FfmpegInterrupt& interrupt);
    static int readPacket(void* opaque, std::uint8_t* buffer, int size);

    int fd_;
    bool owned_;
    FfmpegInterrupt& interrupt_;
    AVIOContext* io_ = nullptr;
};

}  // namespace tarnwick
