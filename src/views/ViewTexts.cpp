#include "views/ViewTexts.h"

#include <cmath>

#include "platform/NumberRules.h"
#include "views/ViewColours.h"

namespace tarnwick {

QString SingleText(float value, const QLocale& locale) {
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(static_cast<double>(value), 'g', 7);
}

QString LumaCaption(float videoGamma, const QLocale& locale) {
    const QString name = QStringLiteral("Яркость");
    if (videoGamma == 1.0f) return name;
    return name + QStringLiteral(" с гамма коррекцией ") + SingleText(1.0f / videoGamma, locale);
}

QString LevelCaption(std::int16_t levelNow, bool relative, std::int16_t level,
                     const QString& name) {
    QString caption = QString::number(levelNow);
    if (relative) caption += QLatin1Char('/') + QString::number(level);
    return caption + name;
}

QString LumaChangeCaption(const MotionEngine& engine, const MotionParameters& pars) {
    return LevelCaption(engine.LumaLevelNow, pars.LumaLevelRelative, pars.LumaDetectLevel,
                        QStringLiteral(" - изменения яркости"));
}

QString EdgeCaption(const MotionEngine& engine, const MotionParameters& pars) {
    return LevelCaption(engine.EdgeLevelNow, pars.EdgeLevelRelative, pars.EdgeDetectLevel,
                        QStringLiteral(" - контур"));
}

QString LumaRangeText(const MotionEngine& engine) {
    const FrameImages& current = engine.FrameSlots[static_cast<std::size_t>(engine.CurrentSlot)];
    return QStringLiteral("Min=") + QString::number(current.LumaMin) + QStringLiteral("\r\nMax=") +
           QString::number(current.LumaMax) + QStringLiteral("\r\nD=") +
           QString::number(engine.LumaDelta);
}

QString AreaText(std::int16_t percent) {
    return QString::number(percent) + QStringLiteral("% площади области");
}

QString SizeText(std::int16_t percent) {
    return QString::number(percent) + QStringLiteral("% ширины кадра");
}

ChartReadOut ReadOutAt(std::uint32_t pixel, double x, double y, const QLocale& locale) {
    ChartReadOut r;
    r.colour = pixel == kBlack ? kWhite : pixel;
    const QString t = SingleText(100.0f - static_cast<float>(y), locale);
    r.valueLine = t + QLatin1Char('%') + QString(76, QLatin1Char(' '));
    for (const ReactionSeries& s : kReactionSeries) {
        if (s.colour == r.colour) {
            r.valueLine =
                QString::fromUtf16(s.readOutPrefix) + t + QString::fromUtf16(s.readOutSuffix);
            break;
        }
    }
    // The sample under the pointer, counted from 1 at the left edge, samples 4 pixels apart.
    const auto column = static_cast<long long>(RoundHalfEven(x));
    r.sampleLine =
        QStringLiteral("отсчёт ") + QString::number(column / 4 + 1) + QString(5, QLatin1Char(' '));
    return r;
}

}  // namespace tarnwick
