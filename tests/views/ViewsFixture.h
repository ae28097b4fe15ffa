// Five detector views over a plain owner window, with a temporary settings file, recorded
// message boxes, a watch box size the test sets and an engine whose planes and measures the test
// writes directly.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

#include "engine/MotionEngine.h"
#include "platform/IniSettingsStore.h"
#include "support/RecordingMessageBoxes.h"
#include "views/DetectorViews.h"
#include "views/ViewColours.h"

namespace tarnwick::testing {

// Members are initialised in declaration order. The store needs the folder, and the engine needs
// the parameters, format, watch rectangle and the views' shown query, so this order must stay.
class ViewsFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    IniSettingsStore store{dir.filePath(QStringLiteral("Tarnwick.ini"))};
    RecordingMessageBoxes messages;
    QWidget owner;
    QSize box{200, 150};
    QLocale locale{QLocale::Russian, QLocale::Russia};
    // The box is read through the lambda on each call, so a test may change it between calls.
    DetectorViews views{owner, store, messages, [this] { return box; }, locale};

    // All four detections are switched off so that no threshold lines appear on the chart unless a
    // test enables them.
    MotionParameters pars = [] {
        MotionParameters p = LoaderDefaultParameters();
        p.DetectLumaArea = false;
        p.DetectLumaSize = false;
        p.DetectEdgeArea = false;
        p.DetectEdgeSize = false;
        return p;
    }();
    VideoFrameFormat format{640, -480, 8};
    WatchRect watch{0, 0, 16, 12};
    // Reads the watch rectangle at each call and uses a fixed clock value.
    MotionEngine engine{
        pars, format, [this] { return watch; }, views.ShownQuery(), [] { return DateTime{1000}; },
        [] {}};

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        owner.setWindowTitle(QStringLiteral("owner"));
        // Builds the planes for the watch rectangle. Tests that change the watch call this again.
        engine.SetWatchArea();
        views.Attach(&engine, &pars);
    }

    static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }
    // Twips per pixel: 1440 twips per inch divided by the screen's logical dots per inch.
    double TppX() const { return 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX(); }
    double TppY() const { return 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY(); }
    int PxX(double twips) const { return static_cast<int>(std::lround(twips / TppX())); }
    int PxY(double twips) const { return static_cast<int>(std::lround(twips / TppY())); }

    QString Setting(const QString& section, const QString& key) {
        return store.GetSetting(kAppTitle, section, key, QStringLiteral("<none>"));
    }
    void Store(const QString& section, const QString& key, double value) {
        // Stores a whole number, so 1500.9 is written as "1501".
        store.SaveSetting(kAppTitle, section, key, QString::number(value, 'f', 0));
    }
};

// Colour values of a grabbed view or a picture.
inline QRgb Rgb(std::uint32_t colour) {
    return ToQRgb(colour);
}

inline int CountPixels(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // Sets alpha fully on both sides so that only the RGB channels are compared.
            if ((image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u)) ++n;
        }
    }
    return n;
}

// Pixels that are a non-black shade of `colour` (whose channels are 0 or 255): smoothed text.
inline int CountShades(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    const int c[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
            // Stays -1 until the first nonzero channel of the colour sets the level that the
            // others must match.
            int level = -1;
            bool shade = true;
            for (int i = 0; i < 3 && shade; ++i) {
                if (c[i] == 0) {
                    shade = v[i] == 0;
                } else if (level < 0) {
                    level = v[i];
                } else {
                    shade = v[i] == level;
                }
            }
            if (shade && level > 0) ++n;
        }
    }
    return n;
}

}  // namespace tarnwick::testing
