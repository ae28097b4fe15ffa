// The texts the detector views write: captions, the measures printed over the planes, and the
// chart's pointer read-out. Plain functions of the engine state, so that each text is decided
// in one place; the words come in the user's language (context "tarnwick::ViewTexts").
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

#include "engine/MotionEngine.h"
#include "engine/MotionParameters.h"

namespace tarnwick {

// The decimal text of a single-precision value as the user's locale writes it: at most 7
// significant digits, no exponent for ordinary magnitudes, no trailing zeros ("2", "1,5").
QString SingleText(float value, const QLocale& locale);

// View 0's caption: "Яркость", with the gamma correction 1 / VideoGamma when the gamma is not 1.
QString LumaCaption(float videoGamma, const QLocale& locale);

// The level in use, then "/" and the set level when the level is relative: the first part of
// the captions of views 1 and 2, which end with the view's name (" - изменения яркости",
// " - контур").
QString LevelText(std::int16_t levelNow, bool relative, std::int16_t level);
QString LumaChangeCaption(const MotionEngine& engine, const MotionParameters& pars);
QString EdgeCaption(const MotionEngine& engine, const MotionParameters& pars);

// View 0's three lines: "Min=…", "Max=…", "D=…", separated by CR LF.
QString LumaRangeText(const MotionEngine& engine);
// The two lines over a change map: the area and the size measures.
QString AreaText(std::int16_t percent);
QString SizeText(std::int16_t percent);

// The chart's read-out for the pointer at (x, y) over a pixel of colour `pixel` (0x00BBGGRR):
// the first line in `colour` (the pixel's colour, white for the black background), the second
// in white with the sample number.
struct ChartReadOut {
    std::uint32_t colour = 0;
    QString valueLine;
    QString sampleLine;
};
ChartReadOut ReadOutAt(std::uint32_t pixel, double x, double y, const QLocale& locale);

}  // namespace tarnwick
