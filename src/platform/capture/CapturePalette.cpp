// The capture window's palette: loaded from or saved to a palette file, or made from sampled
// frames. It is the colour table of the window's 8-bit output: 8-bit frames from the driver carry
// brightness, and each byte becomes the index of the entry nearest to it in brightness (the
// entries are kept darkest first), so the bytes still rise with brightness.
#include <QFile>
#include <QSaveFile>

#include "platform/capture/CaptureWindow.h"
#include "platform/capture/PaletteBuilder.h"
#include "platform/capture/RiffFiles.h"

namespace tarnwick {

std::vector<RGBQUAD> CaptureWindow::paletteForDepth(int bitCount) const {
    if (bitCount != 8) return {};
    if (palette_.empty()) return GreyPalette();
    std::vector<RGBQUAD> table = palette_;
    table.resize(256, palette_.back());
    return table;
}

void CaptureWindow::setPalette(std::vector<RGBQUAD> entries) {
    SortByBrightness(entries);
    palette_ = std::move(entries);
    paletteMap_ = GreyToIndex(palette_);
    shownTable_.clear();
}

void CaptureWindow::applyPalette(DriverFrame& frame) {
    if (palette_.empty() || !driver_ || driver_->format().bitCount != 8) return;
    const std::uint32_t bytes = frame.bytes;
    // One buffer for the mapped frames, grown only when a larger picture comes.
    if (paletteFrame_.size() < bytes) paletteFrame_.resize(bytes);
    const std::uint8_t* map = paletteMap_.data();
    for (std::uint32_t i = 0; i < bytes; ++i) paletteFrame_[i] = map[frame.data[i]];
    unmappedBits_ = frame.data;
    unmappedNumber_ = frame.number;
    frame.data = paletteFrame_.data();
}

bool CaptureWindow::paletteOpen(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A palette file holds at most 256 entries: anything far larger is no palette file.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) return false;
    const QByteArray data = file.readAll();
    const auto entries = ReadPaletteFile(std::vector<std::uint8_t>(data.begin(), data.end()));
    if (!entries) return false;
    setPalette(*entries);
    return true;
}

bool CaptureWindow::paletteSave(const std::string& path) {
    const std::vector<std::uint8_t> bytes =
        PaletteFile(palette_.empty() ? GreyPalette() : palette_);
    QSaveFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        return false;
    }
    return out.commit();
}

bool CaptureWindow::sampleFrame(PaletteBuilder& builder) {
    if (!grabFrameNoStop() || raw_.empty()) return false;
    const DibFormat f{raw_.header.biWidth, raw_.header.biHeight, raw_.header.biBitCount};
    if (raw_.bytes < f.imageBytes()) return false;
    if (f.bitCount == 8 && !palette_.empty()) {
        // The frame shown holds indices of the current palette; the palette is made from the
        // brightness that the driver delivered (still in its buffer until the next frame).
        if (unmappedBits_ == nullptr || unmappedNumber_ != raw_.number) return false;
        builder.add(f, unmappedBits_, GreyPalette());
        return true;
    }
    builder.add(f, raw_.bits, paletteForDepth(f.bitCount));
    return true;
}

bool CaptureWindow::paletteAuto(int frames, int colours) {
    if (!driver_ || capturing() || frames < 1 || colours < 1 || colours > 256) return false;
    PaletteBuilder builder;
    for (int i = 0; i < frames; ++i) {
        if (!sampleFrame(builder)) return false;
    }
    setPalette(builder.make(colours));
    return !palette_.empty();
}

bool CaptureWindow::paletteManual(bool grab, int colours) {
    if (!driver_ || capturing() || colours < 1 || colours > 256) return false;
    if (!paletteSamples_) paletteSamples_ = std::make_unique<PaletteBuilder>();
    if (grab) return sampleFrame(*paletteSamples_);
    if (paletteSamples_->samples() == 0) return false;
    setPalette(paletteSamples_->make(colours));
    paletteSamples_.reset();
    return !palette_.empty();
}

}  // namespace tarnwick
