// The bitmap and palette files of the capture service, and the recorded length of a RIFF file
// (an AVI capture file).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/capture/CaptureRecords.h"
#include "platform/capture/DibFormat.h"

class QIODevice;

namespace tarnwick {

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType = 0x4D42;  // "BM"
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// The 256 grey levels, index i = (i, i, i).
std::vector<RGBQUAD> GreyPalette();

// A .bmp file of a bottom-up DIB of `format` at `bits`: file header, info header, the colour
// table (`palette`, 256 entries, for 8 bits only) and the rows as they are.
std::vector<std::uint8_t> DibFile(const DibFormat& format, const std::uint8_t* bits,
                                  const std::vector<RGBQUAD>& palette);

// The length of the data of the RIFF chunks that follow each other from the start of the device
// ("RIFF" ... then "AVIX" extensions): where the last whole one ends, or the end of the device
// when the last one is cut short. 0 when the device does not start with a RIFF chunk.
std::int64_t RecordedRiffLength(QIODevice& device);

// A palette file: RIFF "PAL " with one "data" chunk holding a LOGPALETTE (version 0x300, the
// count, then the entries as red, green, blue, flags).
std::vector<std::uint8_t> PaletteFile(const std::vector<RGBQUAD>& entries);
// The entries of a palette file (1 to 256 of them); nothing when the bytes are not one.
std::optional<std::vector<RGBQUAD>> ReadPaletteFile(const std::vector<std::uint8_t>& bytes);

}  // namespace tarnwick
