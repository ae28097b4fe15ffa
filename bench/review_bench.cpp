// The activity journal at scale: a log of 10,000 activities over 30 days, each with a
// recording of its own (hard links of one short clip), opened in the window "Журнал
// активности" on the offscreen platform. Prints the time from opening to the first screen
// painted (list and timeline), to the first screen's frame strips (cold and warm thumbnail
// cache), the cost of scrolling a page, and the process's peak memory.
#include <QtCore/qtestsupport_core.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchTools.h"
#include "activitylog/ActivityLogFormat.h"
#include "platform/MemorySettingsStore.h"
#include "review/JournalTable.h"
#include "review/JournalWindow.h"
#include "review/StripLoader.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::review;

constexpr int kActivities = 10000;
constexpr int kDays = 30;

double PeakMBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double CurrentMBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : -1;
}

// Whether every row the list shows has its strip (or its reason for none).
bool VisibleStripsReady(JournalWindow& window) {
    QTableView& list = window.List();
    const int first = list.rowAt(0);
    int last = list.rowAt(list.viewport()->height() - 1);
    if (first < 0) return true;
    if (last < 0) last = window.Table().rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = window.Table().index(row, JournalTable::Frames);
        if (window.Table().data(index, Qt::DecorationRole).isNull() &&
            window.Table().data(index, Qt::DisplayRole).toString().isEmpty()) {
            return false;
        }
    }
    return true;
}

struct Opening {
    double firstScreenMs;
    double stripsMs;
};

Opening OpenOnce(MemorySettingsStore& settings, const QString& log, const QString& state,
                 const QString& thumbnails, std::unique_ptr<JournalWindow>* keep) {
    QElapsedTimer clock;
    clock.start();
    JournalServices services{
        settings, [] { return QDateTime::currentSecsSinceEpoch(); }, {}, {}, {}, 1000};
    auto window =
        std::make_unique<JournalWindow>(std::move(services), JournalPlaces{log, state, thumbnails});
    window->resize(1280, 900);
    window->show();
    // The first screen: the window painted once, list rows and timeline included.
    window->grab();
    const double firstScreen = double(clock.nsecsElapsed()) / 1e6;
    const bool ready = QTest::qWaitFor([&] { return VisibleStripsReady(*window); }, 120000);
    const double strips = ready ? double(clock.nsecsElapsed()) / 1e6 : -1;
    if (keep != nullptr) *keep = std::move(window);
    return {firstScreen, strips};
}

}  // namespace

int main(int argc, char** argv) {
    // Each figure goes out as soon as it is measured: into a pipe or a file the output is
    // otherwise held back until exit, and a run cut short (a timeout, Ctrl+C) showed nothing.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "review_bench: no temporary folder: %s\n",
                     dir.errorString().toLocal8Bit().constData());
        return 1;
    }
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    // A two-second recording as the detector makes them (MJPEG, 320x240, 10 frames a second).
    if (bench::Shell(
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=s=320x240:r=10:d=2 "
            "-c:v mjpeg -q:v 5 '" +
            clip.toStdString() + "'") != 0) {
        std::fprintf(stderr, "review_bench: ffmpeg could not make the clip\n");
        return 1;
    }
    {
        // A recording finished long ago (a fresh one counts as being written).
        QFile file(clip);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                              QFileDevice::FileModificationTime)) {
            std::fprintf(stderr, "review_bench: cannot age the clip: %s\n",
                         file.errorString().toLocal8Bit().constData());
            return 1;
        }
    }
    const double before = CurrentMBytes();
    QDir().mkpath(dir.filePath(QStringLiteral("videos")));
    std::string text;
    const qint64 first = QDateTime::currentSecsSinceEpoch() - qint64(kDays) * 86400;
    for (int i = 0; i < kActivities; ++i) {
        const qint64 start = first + qint64(kDays) * 86400 * i / kActivities;
        const QString name = dir.filePath(QStringLiteral("videos/MONITOR-%1.avi")
                                              .arg(QDateTime::fromSecsSinceEpoch(start).toString(
                                                  QStringLiteral("yyyyMMdd-HHmmss"))));
        if (::link(QFile::encodeName(clip).constData(), QFile::encodeName(name).constData()) != 0) {
            std::perror("link");
            return 1;
        }
        text += activitylog::FormatActivityLine(
                    {start, start + 2 + i % 30, name.toStdString(), i % 60, i % 40}) +
                '\n';
    }
    const QString log = dir.filePath(QStringLiteral("activity.log"));
    QFile out(log);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !out.flush()) {
        std::fprintf(stderr, "review_bench: cannot write the log: %s\n",
                     out.errorString().toLocal8Bit().constData());
        return 1;
    }
    out.close();
    text.clear();
    text.shrink_to_fit();

    MemorySettingsStore settings;
    const QString state = dir.filePath(QStringLiteral("journal-state.tsv"));
    const QString thumbnails = dir.filePath(QStringLiteral("thumbnails"));
    std::printf("activity journal: %d activities over %d days, %lld bytes of log\n", kActivities,
                kDays, static_cast<long long>(QFileInfo(log).size()));
    std::printf("memory before opening: %.1f MB resident\n", before);

    std::unique_ptr<JournalWindow> window;
    const Opening cold = OpenOnce(settings, log, state, thumbnails, &window);
    std::printf("open to first screen (cold):          %8.1f ms (target < 1000 ms)\n",
                cold.firstScreenMs);
    std::printf("open to first screen's strips (cold): %8.1f ms\n", cold.stripsMs);

    // Scrolling a page at a time through the list, each page painted.
    QScrollBar* bar = window->List().verticalScrollBar();
    QElapsedTimer clock;
    double worst = 0;
    double total = 0;
    const int pages = 100;
    for (int p = 1; p <= pages; ++p) {
        clock.restart();
        bar->setValue(std::min(bar->maximum(), p * bar->pageStep()));
        window->List().viewport()->grab();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("scrolling a page (%d pages):          %8.2f ms mean, %.2f ms worst\n", pages,
                total / pages, worst);
    if (!QTest::qWaitFor([&] { return window->Strips().Idle(); }, 300000)) {
        std::printf("the strips of the scrolled pages did not come within 5 minutes\n");
    }
    std::printf("resident after scrolling:             %8.1f MB\n", CurrentMBytes());
    window.reset();

    const Opening warm = OpenOnce(settings, log, state, thumbnails, nullptr);
    std::printf("open to first screen (warm):          %8.1f ms\n", warm.firstScreenMs);
    std::printf("open to first screen's strips (warm): %8.1f ms\n", warm.stripsMs);
    std::printf("peak memory of the process:           %8.1f MB (target < 150 MB)\n", PeakMBytes());
    return 0;
}
