/*
 * Builds the texts the detector views print and set as captions from the engine's current values
 * and the working parameters, each through QCoreApplication::translate in the context
 * "tarnwick::ViewTexts". SingleText formats floating values by a locale for the gamma caption and
 * the chart read-out, and ReadOutAt matches a pixel's colour against kReactionSeries to pick the
 * series line shown for the pointer.
 */
#include "views/ViewTexts.h"

#include <QCoreApplication>
#include <cmath>

#include "platform/NumberRules.h"
#include "views/ViewColours.h"

namespace tarnwick {

QString SingleText(float value, const QLocale& locale) {
    // A copy, so the caller's locale keeps its own number options; group separators are left out
    // so that 1234.5 reads as one number.
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(static_cast<double>(value), 'g', 7);
}

QString LumaCaption(float videoGamma, const QLocale& locale) {
    // Exact comparison: only a gamma of exactly 1 gives the plain caption; a gamma of 2 shows the
    // correction 0.5, written with the locale's decimal mark.
    if (videoGamma == 1.0f) return QCoreApplication::translate("tarnwick::ViewTexts", "Яркость");
    return QCoreApplication::translate("tarnwick::ViewTexts", "Яркость с гамма коррекцией %1")
        .arg(SingleText(1.0f / videoGamma, locale));
}

QString LevelText(std::int16_t levelNow, bool relative, std::int16_t level) {
    QString text = QString::number(levelNow);
    // Example: level now 12, relative, set level 20 gives "12/20"; not relative gives "12".
    if (relative) text += QLatin1Char('/') + QString::number(level);
    return text;
}

QString LumaChangeCaption(const MotionEngine& engine, const MotionParameters& pars) {
    return QCoreApplication::translate("tarnwick::ViewTexts", "%1 - изменения яркости")
        .arg(LevelText(engine.LumaLevelNow, pars.LumaLevelRelative, pars.LumaDetectLevel));
}

QString EdgeCaption(const MotionEngine& engine, const MotionParameters& pars) {
    return QCoreApplication::translate("tarnwick::ViewTexts", "%1 - контур")
        .arg(LevelText(engine.EdgeLevelNow, pars.EdgeLevelRelative, pars.EdgeDetectLevel));
}

QString LumaRangeText(const MotionEngine& engine) {
    const FrameImages& current = engine.FrameSlots[static_cast<std::size_t>(engine.CurrentSlot)];
    return QCoreApplication::translate("tarnwick::ViewTexts", "Min=%1")
               .arg(QString::number(current.LumaMin)) +
           QStringLiteral("\r\n") +
           QCoreApplication::translate("tarnwick::ViewTexts", "Max=%1")
               .arg(QString::number(current.LumaMax)) +
           QStringLiteral("\r\n") +
           QCoreApplication::translate("tarnwick::ViewTexts", "D=%1")
               .arg(QString::number(engine.LumaDelta));
}

QString AreaText(std::int16_t percent) {
    return QCoreApplication::translate("tarnwick::ViewTexts", "%1% площади области")
        .arg(QString::number(percent));
}

QString SizeText(std::int16_t percent) {
    return QCoreApplication::translate("tarnwick::ViewTexts", "%1% ширины кадра")
        .arg(QString::number(percent));
}

ChartReadOut ReadOutAt(std::uint32_t pixel, double x, double y, const QLocale& locale) {
    ChartReadOut r;
    // The black background is read out in white so the line stays visible; black matches no series
    // colour.
    r.colour = pixel == kBlack ? kWhite : pixel;
    // The chart puts value v at y = 100 - v, so a pointer at y 70 reads 30.
    const QString t = SingleText(100.0f - static_cast<float>(y), locale);
    // Colours matching no series keep this line: the value, a percent sign and 76 blanks.
    r.valueLine = t + QLatin1Char('%') + QString(76, QLatin1Char(' '));
    for (const ReactionSeries& s : kReactionSeries) {
        if (s.colour == r.colour) {
            r.valueLine = QCoreApplication::translate("tarnwick::ViewTexts", s.readOut).arg(t);
            break;
        }
    }
    // The sample under the pointer, counted from 1 at the left edge, samples 4 pixels apart.
    const auto column = static_cast<long long>(RoundHalfEven(x));
    // Example: x 10 gives column 10, and 10 / 4 = 2 in integer division, so sample 3.
    r.sampleLine = QCoreApplication::translate("tarnwick::ViewTexts", "отсчёт %1     ")
                       .arg(QString::number(column / 4 + 1));
    return r;
}

}  // namespace tarnwick
