#include "platform/capture/AviWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "core/AppError.h"
#include "platform/capture/CaptureRecords.h"
#include "platform/capture/DibConverter.h"
#include "platform/capture/FfmpegLog.h"

namespace tarnwick {

namespace {

QString averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

QString systemError(int e) {
    return QString::fromUtf8(std::strerror(e));
}

QString outOfMemory() {
    return QCoreApplication::translate("tarnwick::AviWriter", "не хватает памяти");
}

std::string writeErrorText(const std::string& path, const QString& why) {
    return QCoreApplication::translate("tarnwick::AviWriter", "Ошибка записи в \"%1\": %2")
        .arg(QString::fromStdString(path), why)
        .toStdString();
}

// A refusal before anything of the file was touched: the capture file is as it was.
std::string refusalText(const std::string& path, const QString& why) {
    return QCoreApplication::translate(
               "tarnwick::AviWriter",
               "Не удалось начать запись в \"%1\": %2. Ничего не записано, файл "
               "остался прежним.")
        .arg(QString::fromStdString(path), why)
        .toStdString();
}

// Room kept on the disk past the last frame for the end of the file: the index (16 bytes a
// frame) and this much more for the chunks that close the file.
constexpr std::int64_t kTrailerRoom = 64 * 1024;
constexpr std::int64_t kIndexEntryBytes = 16;
constexpr int kIoBufferBytes = 64 * 1024;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBuffer = const std::uint8_t*;
#else
using WriteBuffer = std::uint8_t*;
#endif

AVPixelFormat rawFormat(int bitCount) {
    if (bitCount == 8) return AV_PIX_FMT_PAL8;
    if (bitCount == 32) return AV_PIX_FMT_BGRA;  // the fourth byte is 0
    return static_cast<AVPixelFormat>(DibConverter::pixelFormatFor(bitCount));
}

// What an earlier recording left in the file goes, its space stays: past the end of the new
// frames a reader (and a file cut short by a crash) would otherwise find the earlier frames and
// take them for part of the new recording. The length is kept as zeros with its blocks (what
// Set File Size leaves); where the file system cannot do that, the file starts empty.
bool clearEarlierContents(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_size == 0) return true;
    if (::fallocate(fd, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, 0, st.st_size) == 0) {
        return true;
    }
    if (::ftruncate(fd, 0) != 0) return false;
    if (::fallocate(fd, 0, 0, st.st_size) != 0 && ::ftruncate(fd, 0) != 0) return false;
    return true;
}

}  // namespace

std::vector<AviEncoderChoice> aviEncoderChoices() {
    // The video compression dialog translates the titles it shows.
    std::vector<AviEncoderChoice> out{
        {"", QT_TRANSLATE_NOOP("tarnwick::CaptureWindow", "Full Frames (Uncompressed)")},
        {"mjpeg", "Motion JPEG"}};
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    void* it = nullptr;
    while (const AVCodec* c = av_codec_iterate(&it)) {
        if (!av_codec_is_encoder(c) || c->type != AVMEDIA_TYPE_VIDEO) continue;
        if (c->id == AV_CODEC_ID_RAWVIDEO || c->id == AV_CODEC_ID_MJPEG) continue;
        if (c->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_EXPERIMENTAL)) continue;
        if (avi == nullptr || avformat_query_codec(avi, c->id, FF_COMPLIANCE_NORMAL) != 1) continue;
        if (c->pix_fmts == nullptr) continue;
        out.push_back({c->name, c->long_name ? c->long_name : c->name});
    }
    return out;
}

// The file under the muxer is written through descriptor calls of our own, so that the writer
// knows where the last complete frame ends, can keep disk space for the index before each
// frame, and can cut the file back after a failed write.
// Where the header fields that checkpoint() and the end of a file set lie (-1: not found).
struct AviLayout {
    std::int64_t moviType = -1;         // the frame list's type ("movi")
    std::int64_t avihMicroSec = -1;     // main header: microseconds per frame
    std::int64_t avihTotalFrames = -1;  // main header: frames
    std::vector<std::int64_t> strh;     // each stream header's data, in stream order
};

struct AviWriter::Impl {
    AVFormatContext* oc = nullptr;
    int fd = -1;
    std::int64_t pos = 0;      // where the muxer writes next
    std::int64_t size = 0;     // the file's length
    std::int64_t goodEnd = 0;  // the end of the header or of the last complete frame
    int ioError = 0;           // errno of the first failed write
    // While the header is made it is held here, not written: a muxer or encoder that refuses
    // then leaves the file as it was.
    bool holding = false;
    std::vector<std::uint8_t> held;
    bool broken = false;     // a write failed: the muxer's state no longer matches the file
    bool canReserve = true;  // the file system keeps space ahead (fallocate)
    bool removeIfEmpty = false;
    AVStream* st = nullptr;
    AVCodecContext* enc = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    DibFormat fmt;
    std::string path;
    std::int64_t n = 0;
    bool headerWritten = false;
    // Set before open(): the 8-bit colour table and the sound stream.
    std::vector<RGBQUAD> palette;
    std::optional<WAVEFORMATEX> audio;
    AVStream* ast = nullptr;
    std::int64_t audioBytes = 0;
    // The video rate the file is given at its end (0: the rate it was opened with).
    std::uint32_t finalRate = 0;
    std::uint32_t finalScale = 0;
    AviLayout layout;

    void readLayout(const std::vector<std::uint8_t>& header);
    void pokeLe32(std::int64_t at, std::uint32_t value);

    AppError fail(int number, const QString& why) const {
        return AppError(number, "capture", writeErrorText(path, why));
    }
    AppError refused(int number, const QString& why) const {
        return AppError(number, "capture", refusalText(path, why));
    }
    AppError encoderRefused(const AVCodec* codec, const QString& why) const {
        const char* title = codec->long_name != nullptr ? codec->long_name : codec->name;
        return refused(IDS_CAP_COMPRESSOR_ERROR,
                       QCoreApplication::translate("tarnwick::AviWriter",
                                                   "кодер %1 (%2) не принимает кадры %3 x %4: %5")
                           .arg(QString::fromUtf8(title), QString::fromUtf8(codec->name),
                                QString::number(fmt.width), QString::number(fmt.height), why));
    }

    static int writeFile(void* opaque, WriteBuffer buf, int bytes) {
        Impl* self = static_cast<Impl*>(opaque);
        if (self->ioError != 0) return AVERROR(self->ioError);
        if (self->holding) {
            const auto end = static_cast<std::size_t>(self->pos + bytes);
            if (self->held.size() < end) self->held.resize(end);
            std::memcpy(self->held.data() + self->pos, buf, static_cast<std::size_t>(bytes));
            self->pos += bytes;
            self->size = std::max(self->size, self->pos);
            return bytes;
        }
        int done = 0;
        while (done < bytes) {
            const ssize_t w = ::pwrite(self->fd, buf + done, static_cast<size_t>(bytes - done),
                                       static_cast<off_t>(self->pos + done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                self->ioError = w < 0 ? errno : ENOSPC;
                self->size = std::max(self->size, self->pos + done);
                return AVERROR(self->ioError);
            }
            done += static_cast<int>(w);
        }
        self->pos += bytes;
        self->size = std::max(self->size, self->pos);
        return bytes;
    }

    static std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
        Impl* self = static_cast<Impl*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return self->size;
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += self->pos;
                break;
            case SEEK_END:
                offset += self->size;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (offset < 0) return AVERROR(EINVAL);
        self->pos = offset;
        return offset;
    }

    // Puts the muxer onto `fd`.
    void attach() {
        pos = size = goodEnd = 0;
        ioError = 0;
        broken = false;
        canReserve = true;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (buffer == nullptr) throw fail(IDS_CAP_CANTOPEN, outOfMemory());
        oc->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &Impl::writeFile,
                                    &Impl::seekFile);
        if (oc->pb == nullptr) {
            av_free(buffer);
            throw fail(IDS_CAP_CANTOPEN, outOfMemory());
        }
        oc->pb->seekable = AVIO_SEEKABLE_NORMAL;
        oc->flags |= AVFMT_FLAG_CUSTOM_IO;
    }

    // Keeps disk space for `bytes` more past the end of the file and for the index that then
    // closes it, so that a full disk stops the recording before a frame, never inside one.
    // Throws the write error when the disk has not got that much.
    void reserve(std::int64_t bytes) {
        if (const int e = reserveError(bytes); e != 0) {
            throw fail(IDS_CAP_FILE_WRITE_ERROR, systemError(e));
        }
    }
    // The same, returning the error: 0, or ENOSPC, EDQUOT or EFBIG.
    int reserveError(std::int64_t bytes) {
        if (!canReserve || fd < 0) return 0;
        const std::int64_t room = bytes + (n + 1) * kIndexEntryBytes + kTrailerRoom;
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size),
                        static_cast<off_t>(room)) == 0) {
            return 0;
        }
        const int e = errno;
        if (e == ENOSPC || e == EDQUOT || e == EFBIG) return e;
        canReserve = false;  // a file system without it: a full disk is found by the write
        return 0;
    }

    // The error of a failed write: the file is cut back to its last complete frame when it
    // is closed.
    AppError writeFailed(int r) {
        broken = true;
        return fail(IDS_CAP_FILE_WRITE_ERROR, ioError != 0 ? systemError(ioError) : averr(r));
    }

    void release() {
        holding = false;
        held.clear();
        held.shrink_to_fit();
        if (oc != nullptr && oc->pb != nullptr) {
            if (oc->flags & AVFMT_FLAG_CUSTOM_IO) {
                av_freep(&oc->pb->buffer);
                avio_context_free(&oc->pb);
            } else {
                avio_closep(&oc->pb);
            }
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        avformat_free_context(oc);
        oc = nullptr;
        st = nullptr;
        ast = nullptr;
        avcodec_free_context(&enc);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        sws_freeContext(sws);
        sws = nullptr;
        headerWritten = false;
    }

    // Writes out what the muxer holds; the file then ends with a complete frame (or header).
    void flushIo() {
        avio_flush(oc->pb);
        if (oc->pb->error < 0 || ioError != 0) throw writeFailed(oc->pb->error);
        goodEnd = size;
    }

    void writePacket(AVPacket* p, int stream = 0) {
        p->stream_index = stream;
        // The chunk header and its padding byte come on top of the data.
        reserve(static_cast<std::int64_t>(p->size) + 9);
        const int r = av_write_frame(oc, p);
        if (r < 0 || ioError != 0) throw writeFailed(oc->pb->error < 0 ? oc->pb->error : r);
    }

    // Writes a key packet that borrows the caller's bytes; the packet lets go of them on every
    // path.
    void writeBorrowed(const std::uint8_t* data, std::size_t size, std::int64_t pts,
                       std::int64_t duration, int stream) {
        AVPacket* p = pkt;
        p->data = const_cast<std::uint8_t*>(data);
        p->size = static_cast<int>(size);
        p->pts = p->dts = pts;
        p->duration = duration;
        p->flags = AV_PKT_FLAG_KEY;
        try {
            writePacket(p, stream);
        } catch (...) {
            p->data = nullptr;
            p->size = 0;
            throw;
        }
        p->data = nullptr;
        p->size = 0;
    }

    void drain(bool final) {
        for (;;) {
            const int r = avcodec_receive_packet(enc, pkt);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) throw fail(IDS_CAP_COMPRESSOR_ERROR, averr(r));
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            try {
                writePacket(pkt);
            } catch (...) {
                av_packet_unref(pkt);
                throw;
            }
            av_packet_unref(pkt);
            (void) final;
        }
    }
};

AviWriter::AviWriter() : d(std::make_unique<Impl>()) {}

AviWriter::~AviWriter() {
    close();
}

bool AviWriter::isOpen() const {
    return d->oc != nullptr;
}

std::int64_t AviWriter::framesWritten() const {
    return d->n;
}

void AviWriter::open(const std::string& path, const DibFormat& format, int fpsNum, int fpsDen,
                     const AviCompression& compression) {
    close();
    // Not truncated: space reserved for the file beforehand (Set File Size) stays reserved while
    // the frames go into it; close() cuts the file to what was written. Opening an existing
    // file changes nothing of it: its earlier recording goes only once the encoder and the
    // header are ready and the disk has room for them.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        throw AppError(IDS_CAP_CANTOPEN, "capture", refusalText(path, systemError(e)));
    }
    // A device or a pipe would take the frames and keep nothing.
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const QString why =
            statted ? QCoreApplication::translate("tarnwick::AviWriter", "это не обычный файл")
                    : systemError(errno);
        ::close(fd);
        if (created) ::unlink(path.c_str());
        throw AppError(IDS_CAP_CANTOPEN, "capture", refusalText(path, why));
    }
    openOn(fd, path, created ? Origin::CreatedHere : Origin::Earlier, format, fpsNum, fpsDen,
           compression);
}

void AviWriter::open(int fd, const std::string& path, const DibFormat& format, int fpsNum,
                     int fpsDen, const AviCompression& compression) {
    close();
    openOn(fd, path, Origin::Exclusive, format, fpsNum, fpsDen, compression);
}

void AviWriter::openOn(int fd, const std::string& path, Origin origin, const DibFormat& format,
                       int fpsNum, int fpsDen, const AviCompression& compression) {
    const bool removeIfEmpty = origin == Origin::Exclusive;
    // Files this writer made go when their opening fails; an earlier file stays as it was
    // unless its contents had already gone.
    const bool removeOnFailure = origin != Origin::Earlier;
    bool earlierGone = false;
    d->fd = fd;
    d->removeIfEmpty = removeIfEmpty;
    d->path = path;
    d->fmt = format;
    d->n = 0;
    d->audioBytes = 0;
    d->finalRate = d->finalScale = 0;
    if (fpsNum <= 0 || fpsDen <= 0) {
        fpsNum = 15;
        fpsDen = 1;
    }
    int r = avformat_alloc_output_context2(&d->oc, nullptr, "avi", path.c_str());
    if (r < 0 || d->oc == nullptr) {
        d->release();
        if (removeOnFailure) ::unlink(path.c_str());
        throw d->refused(IDS_CAP_CANTOPEN, averr(r));
    }
    try {
        d->st = avformat_new_stream(d->oc, nullptr);
        d->pkt = av_packet_alloc();
        if (d->st == nullptr || d->pkt == nullptr) throw d->fail(IDS_CAP_CANTOPEN, outOfMemory());
        d->st->time_base = AVRational{fpsDen, fpsNum};
        d->st->avg_frame_rate = AVRational{fpsNum, fpsDen};
        if (compression.encoder.empty()) {
            AVCodecParameters* par = d->st->codecpar;
            par->codec_type = AVMEDIA_TYPE_VIDEO;
            par->codec_id = AV_CODEC_ID_RAWVIDEO;
            par->codec_tag = 0;
            par->width = format.width;
            par->height = format.height;
            par->bits_per_coded_sample = format.bitCount;
            par->format = rawFormat(format.bitCount);
            // Rows are stored bottom-up as they come (a positive height in the header); 8-bit
            // pictures carry a grey palette in front of that mark.
            static const char kBottomUp[] = "BottomUp";
            const int palette = format.bitCount == 8 ? 1024 : 0;
            const int extra = palette + static_cast<int>(sizeof kBottomUp);
            par->extradata =
                static_cast<std::uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
            if (par->extradata == nullptr) throw d->fail(IDS_CAP_CANTOPEN, outOfMemory());
            for (int i = 0; i < palette / 4; ++i) {
                std::uint8_t* e = par->extradata + i * 4;
                if (static_cast<std::size_t>(i) < d->palette.size()) {
                    const RGBQUAD& q = d->palette[static_cast<std::size_t>(i)];
                    e[0] = q.rgbBlue;
                    e[1] = q.rgbGreen;
                    e[2] = q.rgbRed;
                } else {
                    e[0] = e[1] = e[2] = static_cast<std::uint8_t>(i);
                }
            }
            std::memcpy(par->extradata + palette, kBottomUp, sizeof kBottomUp);
            par->extradata_size = extra;
        } else {
            const AVCodec* codec = avcodec_find_encoder_by_name(compression.encoder.c_str());
            if (codec == nullptr) {
                throw d->refused(
                    IDS_CAP_COMPRESSOR_ERROR,
                    QCoreApplication::translate("tarnwick::AviWriter", "в системе нет кодера %1")
                        .arg(QString::fromStdString(compression.encoder)));
            }
            d->enc = avcodec_alloc_context3(codec);
            if (d->enc == nullptr) throw d->fail(IDS_CAP_CANTOPEN, outOfMemory());
            d->enc->width = format.width;
            d->enc->height = format.height;
            d->enc->time_base = AVRational{fpsDen, fpsNum};
            d->enc->framerate = AVRational{fpsNum, fpsDen};
            d->enc->gop_size = 12;
            if (codec->id == AV_CODEC_ID_MJPEG) {
                // Full-range YUV, as JPEG pictures are.
                d->enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
                d->enc->color_range = AVCOL_RANGE_JPEG;
            } else {
                d->enc->pix_fmt = avcodec_find_best_pix_fmt_of_list(codec->pix_fmts,
                                                                    AV_PIX_FMT_BGR24, 0, nullptr);
            }
            const int q = std::clamp(compression.quality, 1, 100);
            d->enc->flags |= AV_CODEC_FLAG_QSCALE;
            d->enc->global_quality = FF_QP2LAMBDA * (2 + (100 - q) * 29 / 99);
            d->enc->thread_count = 1;
            if (d->oc->oformat->flags & AVFMT_GLOBALHEADER) {
                d->enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            }
            {
                // FFmpeg says in its log why an encoder refuses (the sizes it takes, ...).
                FfmpegLogCapture said;
                r = avcodec_open2(d->enc, codec, nullptr);
                if (r < 0) {
                    throw d->encoderRefused(codec, said.text().empty()
                                                       ? averr(r)
                                                       : QString::fromStdString(said.text()));
                }
            }
            r = avcodec_parameters_from_context(d->st->codecpar, d->enc);
            if (r < 0) throw d->encoderRefused(codec, averr(r));
            d->frame = av_frame_alloc();
            if (d->frame == nullptr) throw d->fail(IDS_CAP_CANTOPEN, outOfMemory());
            d->frame->format = d->enc->pix_fmt;
            d->frame->width = format.width;
            d->frame->height = format.height;
            if (av_frame_get_buffer(d->frame, 0) < 0) {
                throw d->fail(IDS_CAP_CANTOPEN, outOfMemory());
            }
            d->sws = sws_getContext(
                format.width, format.height,
                static_cast<AVPixelFormat>(DibConverter::pixelFormatFor(format.bitCount)),
                format.width, format.height, d->enc->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
            if (d->sws == nullptr) {
                throw d->encoderRefused(
                    codec, QCoreApplication::translate("tarnwick::AviWriter",
                                                       "кадры нельзя преобразовать для него"));
            }
        }
        if (d->audio) {
            const WAVEFORMATEX& a = *d->audio;
            d->ast = avformat_new_stream(d->oc, nullptr);
            if (d->ast == nullptr) throw d->fail(IDS_CAP_CANTOPEN, outOfMemory());
            AVCodecParameters* par = d->ast->codecpar;
            par->codec_type = AVMEDIA_TYPE_AUDIO;
            par->codec_id = a.wBitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
            par->sample_rate = static_cast<int>(a.nSamplesPerSec);
            av_channel_layout_default(&par->ch_layout, a.nChannels);
            par->bits_per_coded_sample = a.wBitsPerSample;
            par->block_align = a.nBlockAlign;
            par->bit_rate = static_cast<std::int64_t>(a.nAvgBytesPerSec) * 8;
            d->ast->time_base = AVRational{1, par->sample_rate};
        }
        d->attach();
        d->holding = true;
        r = avformat_write_header(d->oc, nullptr);
        if (r >= 0) avio_flush(d->oc->pb);
        if (r < 0 || d->oc->pb->error < 0) {
            throw d->refused(IDS_CAP_CANTOPEN, averr(r < 0 ? r : d->oc->pb->error));
        }
        d->headerWritten = true;
        d->readLayout(d->held);
        // Everything that can refuse has agreed; now the file. Room first, while the earlier
        // recording is still whole.
        d->holding = false;
        if (const int e = d->reserveError(0); e != 0) {
            throw d->refused(IDS_CAP_FILE_WRITE_ERROR, systemError(e));
        }
        if (origin == Origin::Earlier) {
            earlierGone = true;
            if (!clearEarlierContents(fd)) throw d->fail(IDS_CAP_CANTOPEN, systemError(errno));
        }
        for (std::size_t done = 0; done < d->held.size();) {
            const ssize_t w = ::pwrite(fd, d->held.data() + done, d->held.size() - done,
                                       static_cast<off_t>(done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) throw d->fail(IDS_CAP_CANTOPEN, systemError(w < 0 ? errno : ENOSPC));
            done += static_cast<std::size_t>(w);
        }
        d->goodEnd = d->size;
        d->held.clear();
        d->held.shrink_to_fit();
    } catch (...) {
        // A file that never held a frame is of no use: made for this writer, it goes; an
        // earlier file whose recording had already gone is left empty.
        if (earlierGone && d->fd >= 0 && ::ftruncate(d->fd, 0) != 0) {
            // the error being thrown says more
        }
        d->release();
        if (removeOnFailure) ::unlink(path.c_str());
        throw;
    }
}

void AviWriter::write(const std::uint8_t* dib) {
    if (d->oc == nullptr)
        throw d->fail(IDS_CAP_FILE_WRITE_ERROR,
                      QCoreApplication::translate("tarnwick::AviWriter", "файл не открыт"));
    const DibFormat& f = d->fmt;
    if (d->enc == nullptr) {
        d->writeBorrowed(dib, f.imageBytes(), d->n, 1, 0);
    } else {
        const std::uint8_t* src[4] = {f.topRow(dib, 0), nullptr, nullptr, nullptr};
        const int lines[4] = {-f.stride(), 0, 0, 0};
        const int r0 = av_frame_make_writable(d->frame);
        if (r0 < 0) throw d->fail(IDS_CAP_COMPRESSOR_ERROR, averr(r0));
        const int rows =
            sws_scale(d->sws, src, lines, 0, f.height, d->frame->data, d->frame->linesize);
        if (rows != f.height) {
            throw d->fail(IDS_CAP_COMPRESSOR_ERROR,
                          rows < 0 ? averr(rows)
                                   : QCoreApplication::translate("tarnwick::AviWriter",
                                                                 "кадр не удалось преобразовать"));
        }
        d->frame->pts = d->n;
        // Encoders with a fixed quantiser take it from each frame, not from the context.
        d->frame->quality = d->enc->global_quality;
        const int r = avcodec_send_frame(d->enc, d->frame);
        if (r < 0) throw d->fail(IDS_CAP_COMPRESSOR_ERROR, averr(r));
        d->drain(false);
    }
    ++d->n;
    d->flushIo();
}

void AviWriter::setPalette(std::vector<RGBQUAD> entries) {
    d->palette = std::move(entries);
}

void AviWriter::setAudio(const WAVEFORMATEX* format) {
    d->audio.reset();
    if (format != nullptr) d->audio = *format;
}

void AviWriter::writeAudio(const std::uint8_t* data, std::size_t bytes) {
    if (d->oc == nullptr || d->ast == nullptr) {
        throw d->fail(
            IDS_CAP_FILE_WRITE_ERROR,
            QCoreApplication::translate("tarnwick::AviWriter", "в файле нет звуковой дорожки"));
    }
    const WORD block = std::max<WORD>(1, d->audio->nBlockAlign);
    bytes -= bytes % block;
    if (bytes == 0) return;
    d->writeBorrowed(data, bytes, d->audioBytes / block, static_cast<std::int64_t>(bytes / block),
                     d->ast->index);
    d->audioBytes += static_cast<std::int64_t>(bytes);
    d->flushIo();
}

std::int64_t AviWriter::audioBytesWritten() const {
    return d->audioBytes;
}

void AviWriter::setFinalVideoRate(std::uint32_t rate, std::uint32_t scale) {
    d->finalRate = scale > 0 ? rate : 0;
    d->finalScale = scale;
}

std::string AviWriter::close() {
    if (d->oc == nullptr) return {};
    std::string error;
    if (d->headerWritten && !d->broken) {
        try {
            if (d->enc != nullptr) {
                // The encoder gives out what it still holds.
                const int r = avcodec_send_frame(d->enc, nullptr);
                if (r < 0 && r != AVERROR_EOF) throw d->fail(IDS_CAP_COMPRESSOR_ERROR, averr(r));
                d->drain(true);
            }
        } catch (const AppError& e) {
            error = e.description();
        }
        if (!d->broken) {
            const int r = av_write_trailer(d->oc);
            avio_flush(d->oc->pb);
            if (r >= 0 && d->ioError == 0 && d->oc->pb->error >= 0 && d->finalRate > 0 &&
                d->layout.avihMicroSec >= 0 && !d->layout.strh.empty()) {
                // The video's rate as the end of the file fixes it: the stream header's rate
                // and scale, and the main header's period.
                try {
                    d->pokeLe32(d->layout.strh.front() + 20, d->finalScale);
                    d->pokeLe32(d->layout.strh.front() + 24, d->finalRate);
                    d->pokeLe32(d->layout.avihMicroSec,
                                static_cast<std::uint32_t>(std::llround(
                                    1e6 * d->finalScale / static_cast<double>(d->finalRate))));
                } catch (const AppError& e) {
                    error = e.description();
                }
            }
            if (r < 0 || d->ioError != 0 || d->oc->pb->error < 0) {
                d->broken = true;
                if (error.empty()) {
                    error = writeErrorText(d->path, d->ioError != 0
                                                        ? systemError(d->ioError)
                                                        : averr(r < 0 ? r : d->oc->pb->error));
                }
            }
        }
    }
    if (d->broken && error.empty()) {
        error = writeErrorText(
            d->path, d->ioError != 0
                         ? systemError(d->ioError)
                         : QCoreApplication::translate("tarnwick::AviWriter", "запись не удалась"));
    }
    // A failed write leaves the file as a killed writer would: readable up to its last
    // complete frame, without the half-written rest. Space kept ahead goes back either way.
    const std::int64_t keep = d->broken ? d->goodEnd : d->size;
    if (::ftruncate(d->fd, static_cast<off_t>(keep)) != 0 && error.empty() && !d->broken) {
        error = writeErrorText(d->path, systemError(errno));
    }
    // The system's close can report a late write error (network file systems, quotas).
    const int fd = d->fd;
    d->fd = -1;
    if (::close(fd) != 0 && error.empty()) {
        error = writeErrorText(d->path, systemError(errno));
    }
    const bool remove = d->removeIfEmpty && d->n == 0;
    const std::string path = d->path;
    d->release();
    if (remove) ::unlink(path.c_str());
    return error;
}

// ---- header fields patched by checkpoint() and the end of a file ----

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

bool tagIs(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

}  // namespace

// Finds the fields that give the frame counts and where the frames start, in the header the
// muxer has just written (the first `bytes` of the file, read back).
void AviWriter::Impl::readLayout(const std::vector<std::uint8_t>& h) {
    layout = AviLayout{};
    if (h.size() < 12 || !tagIs(h.data(), "RIFF") || !tagIs(h.data() + 8, "AVI ")) return;
    // Walks the chunks from `pos` to `end`; LISTs of headers are entered.
    std::function<void(std::size_t, std::size_t)> walk = [&](std::size_t pos, std::size_t end) {
        while (pos + 8 <= end) {
            const std::uint32_t size = le32(h.data() + pos + 4);
            const std::size_t data = pos + 8;
            if (tagIs(h.data() + pos, "LIST") && pos + 12 <= end) {
                if (tagIs(h.data() + data, "movi")) {
                    layout.moviType = static_cast<std::int64_t>(data);
                    return;
                }
                if (size <= end - data) walk(data + 4, data + size);
            } else if (tagIs(h.data() + pos, "avih") && size >= 20 && size <= end - data) {
                layout.avihMicroSec = static_cast<std::int64_t>(data);
                layout.avihTotalFrames = static_cast<std::int64_t>(data + 16);
            } else if (tagIs(h.data() + pos, "strh") && size >= 36 && size <= end - data) {
                layout.strh.push_back(static_cast<std::int64_t>(data));
            }
            if (size > end - data) return;
            pos = data + size + (size & 1);
        }
    };
    walk(12, h.size());
}

void AviWriter::Impl::pokeLe32(std::int64_t at, std::uint32_t value) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value >> 16),
                         static_cast<std::uint8_t>(value >> 24)};
    if (::pwrite(fd, b, 4, static_cast<off_t>(at)) != 4)
        throw fail(IDS_CAP_FILE_WRITE_ERROR, systemError(errno));
}

void AviWriter::checkpoint() {
    if (d->oc == nullptr || !d->headerWritten || d->broken) return;
    if (d->layout.moviType < 0 || d->layout.avihTotalFrames < 0 || d->layout.strh.empty()) return;
    // A file past its first RIFF chunk (OpenDML) is indexed by the muxer alone.
    if (d->goodEnd >= (std::int64_t{1} << 30)) return;
    const std::int64_t end = d->goodEnd;
    const std::int64_t first = d->layout.moviType + 4;
    // The index of the chunks in the frame list, read back from the file: offsets from the list's
    // type, as the muxer writes them.
    std::vector<std::uint8_t> index;
    std::uint32_t videoFrames = 0;
    for (std::int64_t pos = first; pos + 8 <= end;) {
        std::uint8_t head[8];
        if (::pread(d->fd, head, 8, static_cast<off_t>(pos)) != 8) break;
        const std::uint32_t size = le32(head + 4);
        if (!tagIs(head, "JUNK") && !(head[0] == 'i' && head[1] == 'x')) {
            const std::uint32_t entry[4] = {le32(head), 0x10 /* key frame */,
                                            static_cast<std::uint32_t>(pos - d->layout.moviType),
                                            size};
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry);
            index.insert(index.end(), bytes, bytes + sizeof entry);
            if (head[2] == 'd') ++videoFrames;
        }
        pos += 8 + size + (size & 1);
    }
    const auto indexBytes = static_cast<std::uint32_t>(index.size());
    std::vector<std::uint8_t> chunk(8);
    std::memcpy(chunk.data(), "idx1", 4);
    std::memcpy(chunk.data() + 4, &indexBytes, 4);
    chunk.insert(chunk.end(), index.begin(), index.end());
    d->reserve(static_cast<std::int64_t>(chunk.size()));
    if (::pwrite(d->fd, chunk.data(), chunk.size(), static_cast<off_t>(end)) !=
        static_cast<ssize_t>(chunk.size())) {
        throw d->fail(IDS_CAP_FILE_WRITE_ERROR, systemError(errno));
    }
    const std::int64_t fileEnd = end + static_cast<std::int64_t>(chunk.size());
    d->pokeLe32(4, static_cast<std::uint32_t>(fileEnd - 8));
    d->pokeLe32(d->layout.moviType - 4, static_cast<std::uint32_t>(end - d->layout.moviType));
    d->pokeLe32(d->layout.avihTotalFrames, videoFrames);
    d->pokeLe32(d->layout.strh.front() + 32, videoFrames);
}

}  // namespace tarnwick
