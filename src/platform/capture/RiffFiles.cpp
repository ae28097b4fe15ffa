/*
 * Builds and reads the capture service's RIFF-style files from byte vectors and a device: a .bmp
 * made from a DIB, a palette file and its parser, and the recorded length of chained RIFF chunks.
 * Put16, Put32 and PutTag append values low byte first, and Get32 reads them back. The functions
 * share no state.
 */
#include "platform/capture/RiffFiles.h"

#include <QIODevice>
#include <cstring>

namespace tarnwick {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

}  // namespace

std::vector<RGBQUAD> GreyPalette() {
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<BYTE>(i);
        grey[static_cast<std::size_t>(i)] = RGBQUAD{v, v, v, 0};
    }
    return grey;
}

std::vector<std::uint8_t> DibFile(const DibFormat& format, const std::uint8_t* bits,
                                  const std::vector<RGBQUAD>& palette) {
    // Only 8-bit frames get a colour table. For 8 bits the rows start at 14 + 40 + 256 * 4 = 1078;
    // at other depths they start at 54.
    const std::uint32_t colours = format.bitCount == 8 ? 256 : 0;
    const std::uint32_t offBits = 14 + 40 + colours * 4;
    BITMAPFILEHEADER file;
    file.bfSize = offBits + format.imageBytes();
    file.bfOffBits = offBits;
    BITMAPINFOHEADER info = format.header();
    info.biSizeImage = format.imageBytes();
    info.biClrUsed = colours;
    std::vector<std::uint8_t> out(file.bfSize);
    std::memcpy(out.data(), &file, sizeof file);
    std::memcpy(out.data() + 14, &info, sizeof info);
    for (std::uint32_t i = 0; i < colours; ++i) {
        // A palette shorter than 256 entries is padded with zeroed entries, and anything past 256
        // is ignored.
        const RGBQUAD q = i < palette.size() ? palette[i] : RGBQUAD{};
        std::uint8_t* e = out.data() + 54 + i * 4;
        e[0] = q.rgbBlue;
        e[1] = q.rgbGreen;
        e[2] = q.rgbRed;
        e[3] = 0;
    }
    std::memcpy(out.data() + offBits, bits, format.imageBytes());
    return out;
}

std::int64_t RecordedRiffLength(QIODevice& device) {
    const std::int64_t total = device.size();
    std::int64_t pos = 0;
    // A header needs 12 bytes ("RIFF", size, form type). An odd size is followed by one pad byte,
    // so a chunk at 0 with size 5 ends at 14.
    while (pos + 12 <= total) {
        std::uint8_t head[8];
        if (!device.seek(pos) || device.read(reinterpret_cast<char*>(head), 8) != 8) break;
        if (std::memcmp(head, "RIFF", 4) != 0) break;
        const std::uint32_t size = Get32(head + 4);
        // A writer that was cut short leaves the size unset (all ones) or too large.
        const std::int64_t end = pos + 8 + size + (size & 1);
        // A truncated last chunk counts as running to the end of the device, so the whole file is
        // kept.
        if (size == 0xFFFFFFFFu || end > total) return total;
        pos = end;
    }
    // This is where the last whole chunk ends. It is 0 when the first chunk is not RIFF or the
    // device is shorter than 12 bytes.
    return pos;
}

std::vector<std::uint8_t> PaletteFile(const std::vector<RGBQUAD>& entries) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t dataBytes = 4 + 4 * count;
    std::vector<std::uint8_t> out;
    out.reserve(20 + dataBytes + 1);
    PutTag(out, "RIFF");
    // The size covers the "PAL " tag, the data chunk's 8-byte header and the data. Two entries
    // give dataBytes 12, a size of 24 and a 32-byte file.
    Put32(out, 4 + 8 + dataBytes + (dataBytes & 1));
    PutTag(out, "PAL ");
    PutTag(out, "data");
    Put32(out, dataBytes);
    Put16(out, 0x300);
    Put16(out, count);
    for (const RGBQUAD& q : entries) {
        out.push_back(q.rgbRed);
        out.push_back(q.rgbGreen);
        out.push_back(q.rgbBlue);
        out.push_back(0);
    }
    if (dataBytes & 1) out.push_back(0);
    return out;
}

std::optional<std::vector<RGBQUAD>> ReadPaletteFile(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "PAL ", 4) != 0) {
        return std::nullopt;
    }
    // The declared size is clamped to the bytes present, so the walk never reads past the vector.
    const std::size_t riffEnd = std::min<std::size_t>(bytes.size(), 8 + Get32(bytes.data() + 4));
    std::size_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const std::uint32_t size = Get32(bytes.data() + pos + 4);
        const std::size_t data = pos + 8;
        // A chunk claiming more bytes than remain rejects the whole file.
        if (size > riffEnd - data) return std::nullopt;
        if (std::memcmp(bytes.data() + pos, "data", 4) == 0) {
            if (size < 4) return std::nullopt;
            const std::uint8_t* p = bytes.data() + data;
            const unsigned version = p[0] | p[1] << 8;
            const unsigned count = p[2] | p[3] << 8;
            if (version != 0x300 || count < 1 || count > 256 || 4 + 4u * count > size) {
                return std::nullopt;
            }
            std::vector<RGBQUAD> entries(count);
            for (unsigned i = 0; i < count; ++i) {
                const std::uint8_t* e = p + 4 + 4 * i;
                entries[i] = RGBQUAD{e[2], e[1], e[0], 0};
            }
            return entries;
        }
        // Chunks other than "data" are skipped together with their pad byte.
        pos = data + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace tarnwick
