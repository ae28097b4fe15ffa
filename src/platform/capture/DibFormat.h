// The pixel layout of frames as the capture service hands them out: device-independent bitmaps,
// rows bottom-up, each row padded to 4 bytes. 8 bits: grey (or palette) index; 16 bits: RGB555
// with blue in the low five bits; 24 bits: B, G, R; 32 bits: B, G, R, 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/capture/CaptureRecords.h"

namespace tarnwick {

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

struct DibFormat {
    int width = 640;
    int height = 480;
    int bitCount = 24;  // 8, 16, 24 or 32

    bool operator==(const DibFormat&) const = default;
    static bool validBitCount(int bits) {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }
    // Bytes per row, padded to 4.
    int stride() const { return ((width * bitCount + 31) / 32) * 4; }
    std::uint32_t imageBytes() const {
        return static_cast<std::uint32_t>(stride()) * static_cast<std::uint32_t>(height);
    }
    BITMAPINFOHEADER header() const {
        BITMAPINFOHEADER h;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitCount);
        h.biCompression = BI_RGB;
        h.biSizeImage = imageBytes();
        h.biClrUsed = bitCount == 8 ? 256 : 0;
        return h;
    }
    // The pointer to the pixel row y counted from the top of the picture.
    template <typename T>
    T* topRow(T* bits, int y) const {
        return bits + static_cast<std::ptrdiff_t>(height - 1 - y) * stride();
    }
    // Lays out rows that lie top-down `topDownStride` bytes apart (as a decoder leaves them) as
    // the bitmap `dib` of this format; the padding at the end of each row is left as it is.
    void copyTopDownRows(const std::uint8_t* rows, std::ptrdiff_t topDownStride,
                         std::uint8_t* dib) const {
        const auto rowBytes =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount / 8);
        for (int y = 0; y < height; ++y) {
            std::memcpy(topRow(dib, y), rows + topDownStride * y, rowBytes);
        }
    }
};

}  // namespace tarnwick
