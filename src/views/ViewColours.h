// The detector views' colours and the four reaction series: one table that the drawing, the
// chart's threshold lines and the pointer read-out all walk.
#pragma once

#include <QRgb>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>

#include "engine/MotionEngine.h"
#include "engine/MotionParameters.h"

namespace tarnwick {

// Colours as the window system's 32-bit values 0x00BBGGRR (red in the low byte).
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlue = 0xFF0000;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kMagenta = 0xFF00FF;
inline constexpr std::uint32_t kCyan = 0xFFFF00;
inline constexpr std::uint32_t kGreen = 0x00FF00;

// 0x00BBGGRR to an opaque Qt colour value, and back.
constexpr QRgb ToQRgb(std::uint32_t colour) {
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
constexpr std::uint32_t FromQRgb(QRgb rgb) {
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

// One reaction measure as the views show it: its chart series, the threshold line of its test,
// its colour, and the pointer read-out line over it (a source text of context
// "tarnwick::ViewTexts", %1 the value; the trailing blanks wipe a longer line written before).
struct ReactionSeries {
    std::int16_t number;
    std::int16_t MotionEngine::*measure;
    std::int16_t MotionParameters::*threshold;
    bool MotionParameters::*test;
    std::uint32_t colour;
    const char* readOut;
};

// clang-format off
inline constexpr std::array<ReactionSeries, 4> kReactionSeries = {{
    {1, &MotionEngine::LumaAreaPercent, &MotionParameters::PerCents_LumaAreaDetect,
     &MotionParameters::DetectLumaArea, kRed,
     QT_TRANSLATE_NOOP("tarnwick::ViewTexts", "Изменение яркости %1% площади области        ")},
    {2, &MotionEngine::LumaSizePercent, &MotionParameters::PerCents_LumaSizeDetect,
     &MotionParameters::DetectLumaSize, kMagenta,
     QT_TRANSLATE_NOOP("tarnwick::ViewTexts", "Изменение яркости %1% ширины кадра              ")},
    {3, &MotionEngine::EdgeAreaPercent, &MotionParameters::PerCents_EdgeAreaDetect,
     &MotionParameters::DetectEdgeArea, kCyan,
     QT_TRANSLATE_NOOP("tarnwick::ViewTexts", "Изменение контура %1% площади области        ")},
    {4, &MotionEngine::EdgeSizePercent, &MotionParameters::PerCents_EdgeSizeDetect,
     &MotionParameters::DetectEdgeSize, kGreen,
     QT_TRANSLATE_NOOP("tarnwick::ViewTexts", "Изменение контура %1% ширины кадра              ")},
}};
// clang-format on

static_assert([] {
    for (std::size_t i = 0; i < kReactionSeries.size(); ++i) {
        if (kReactionSeries[i].number != static_cast<std::int16_t>(i + 1)) return false;
    }
    return true;
}());

}  // namespace tarnwick
