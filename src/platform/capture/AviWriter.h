// Writes bottom-up DIB frames into an AVI file with libavformat: uncompressed (codec tag 0,
// bits per sample = the DIB's depth) or through an FFmpeg encoder such as Motion JPEG. The file
// is flushed after every frame, so a writer that is killed leaves a file readable up to its last
// frame; close() (also run by the destructor) writes the index and the final header.
// close() returns the reason when the file could not be finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/CaptureRecords.h"
#include "platform/capture/DibFormat.h"

namespace tarnwick {

struct AviCompression {
    std::string encoder;  // FFmpeg encoder name; empty: full frames (uncompressed)
    int quality = 75;     // 1 (smallest) .. 100 (best), for encoders with a quality scale

    bool operator==(const AviCompression&) const = default;
};

struct AviEncoderChoice {
    std::string encoder;  // "" for full frames
    std::string title;    // "Full Frames (Uncompressed)", "Motion JPEG", ...
};

// Full frames, Motion JPEG, then the other video encoders FFmpeg has that AVI can hold.
std::vector<AviEncoderChoice> aviEncoderChoices();

class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates the file, or writes over an existing one from its start without truncating it
    // first, so that space reserved for it is used; close() cuts it to the length written.
    // The encoder, the header and the disk's room for it are settled first: when any of them
    // refuses, an existing file stays byte for byte as it was (a file made here goes), and the
    // error begins "Cannot capture to '<path>': ".
    // `fpsNum`/`fpsDen` is the frame rate (time base = its inverse; frame n has time stamp n).
    // Throws AppError naming the file and the reason.
    void open(const std::string& path, const DibFormat& format, int fpsNum, int fpsDen,
              const AviCompression& compression);
    // The same on a file the caller has just created (CreateExclusiveFile); the writer owns
    // `fd` from now on and removes the file when it ends without a frame.
    void open(int fd, const std::string& path, const DibFormat& format, int fpsNum, int fpsDen,
              const AviCompression& compression);
    bool isOpen() const;
    // Appends one frame (format().imageBytes() bytes). Throws AppError naming the file and the
    // reason (disk full, ...); the frames written before stay readable. Disk space for the
    // frame and the index is kept before the frame is written, so that on a full disk the
    // file still closes with its index; where the file system cannot keep space, or another
    // write fails, close() cuts the file back to its last complete frame.
    void write(const std::uint8_t* dib);
    // Makes the index and the header's counts of the file as it stands, so that the file is a
    // whole AVI file up to its last frame; the next frame writes over that index. Throws
    // AppError like write().
    void checkpoint();
    // Finishes the file. Returns an empty string, or the reason finishing failed.
    std::string close();
    std::int64_t framesWritten() const;

    // Set before open(): the colour table of 8-bit frames (grey levels when empty), and a sound
    // stream of PCM in `format` beside the video (none when null).
    void setPalette(std::vector<RGBQUAD> entries);
    void setAudio(const WAVEFORMATEX* format);
    // Appends sound (whole blocks of the format) at the present place in the file, so that it
    // lies beside the frames written around it. Throws AppError like write().
    void writeAudio(const std::uint8_t* data, std::size_t bytes);
    std::int64_t audioBytesWritten() const;
    // The video rate that close() writes into the headers: `rate` / `scale` frames a second.
    void setFinalVideoRate(std::uint32_t rate, std::uint32_t scale);

private:
    // Where the descriptor's file came from.
    enum class Origin {
        Earlier,      // it was there before: its recording goes only once the writer is ready
        CreatedHere,  // made by open(path)
        Exclusive,    // made by the caller; removed when it ends without a frame
    };
    void openOn(int fd, const std::string& path, Origin origin, const DibFormat& format, int fpsNum,
                int fpsDen, const AviCompression& compression);
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarnwick
