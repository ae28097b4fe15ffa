// Small helpers for tests that make media with the ffmpeg command-line tool and check files
// with ffprobe. Media lives in a temporary folder that the test owns.
#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tarnwick::testing {

// Runs a program; true when it ran and exited with 0.
inline bool runTool(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return false;
    p.waitForFinished(120000);
    if (output != nullptr) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool ffmpeg(const QStringList& args) {
    QString out;
    const bool ok = runTool(QStringLiteral("ffmpeg"),
                            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, &out);
    if (!ok) ADD_FAILURE() << "ffmpeg failed: " << out.toStdString();
    return ok;
}

// The first video stream's properties as ffprobe reports them (frames counted by decoding):
// codec_name, codec_tag, width, height, nb_read_frames, pix_fmt, ...
inline QMap<QString, QString> probeVideo(const QString& file) {
    QString out;
    QMap<QString, QString> m;
    runTool(QStringLiteral("ffprobe"),
            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=codec_name,codec_tag,width,height,nb_read_frames,pix_fmt,"
             "bits_per_coded_sample,r_frame_rate",
             "-of", "default=nw=1", file},
            &out);
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) m.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return m;
}

}  // namespace tarnwick::testing
