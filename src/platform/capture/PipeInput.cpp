#include "platform/capture/PipeInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace tarnwick {

namespace {

// How long one poll() waits before the interrupt check is asked again.
constexpr int kSliceMs = 100;
constexpr int kBufferBytes = 32768;

// "pipe:" is descriptor 0, "pipe:N" descriptor N (as FFmpeg's pipe protocol reads them);
// -1 for anything else.
int PipeDescriptor(const std::string& source) {
    if (source.rfind("pipe:", 0) != 0) return -1;
    const std::string digits = source.substr(5);
    if (digits.empty()) return 0;
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

}  // namespace

std::unique_ptr<PipeInput> PipeInput::open(const std::string& source, FfmpegInterrupt& interrupt,
                                           int* error) {
    *error = 0;
    int fd = PipeDescriptor(source);
    bool owned = false;
    if (fd < 0) {
        struct stat st {};
        if (::stat(source.c_str(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
            return nullptr;
        // Without O_NONBLOCK, opening a FIFO waits until a writer opens it. Reads never block
        // either: each one follows a poll() that found data or the writer's end.
        fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            *error = errno;
            return nullptr;
        }
        owned = true;
    }
    std::unique_ptr<PipeInput> input(new PipeInput(fd, owned, interrupt));
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer != nullptr) {
        input->io_ = avio_alloc_context(buffer, kBufferBytes, 0, input.get(),
                                        &PipeInput::readPacket, nullptr, nullptr);
        if (input->io_ == nullptr) av_free(buffer);
    }
    if (input->io_ == nullptr) {
        *error = ENOMEM;
        return nullptr;
    }
    input->io_->seekable = 0;
    return input;
}

PipeInput::PipeInput(int fd, bool owned, FfmpegInterrupt& interrupt)
    : fd_(fd), owned_(owned), interrupt_(interrupt) {}

PipeInput::~PipeInput() {
    if (io_ != nullptr) {
        av_freep(&io_->buffer);  // FFmpeg may have replaced the buffer it was given
        avio_context_free(&io_);
    }
    if (owned_) ::close(fd_);
}

int PipeInput::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<PipeInput*>(opaque);
    for (;;) {
        // Data that is there is taken even past the deadline (a reader held up by a busy
        // machine has not waited for the writer); the check comes when there is none.
        pollfd wanted{self->fd_, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, kSliceMs);
        if (ready < 0 && errno != EINTR) return AVERROR(errno);
        if (ready > 0) {
            const ssize_t got = ::read(self->fd_, buffer, static_cast<std::size_t>(size));
            if (got > 0) return static_cast<int>(got);
            if (got == 0) return AVERROR_EOF;  // the writer has closed its end
            if (errno != EAGAIN && errno != EINTR) return AVERROR(errno);
        }
        if (FfmpegInterrupt::callback(&self->interrupt_) != 0) return AVERROR_EXIT;
    }
}

}  // namespace tarnwick
