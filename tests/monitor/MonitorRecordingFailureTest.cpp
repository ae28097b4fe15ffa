// A recording that fails (the capture file's folder missing, or a file where the folder should
// be) stops the detector with the reason in its stop message, and the activity log says that the
// activity was not recorded, and why, instead of naming a file that does not exist.
#include <QDir>
#include <QFile>

#include "monitor/MonitorRig.h"

namespace tarnwick::testing {
namespace {

struct FailureCase {
    const char* name;
    const char* target;  // the capture file, in the test's folder
    bool blockFolder;    // a plain file stands where the folder should be
};

class MonitorRecordingFailure : public MonitorRig,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MonitorRecordingFailure, StopsWithTheReasonAndLogsTheActivityNotRecorded) {
    const FailureCase& c = GetParam();
    if (c.blockFolder) {
        QFile block(dir.filePath(QStringLiteral("blocked")));
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    }
    const QString target = dir.filePath(QString::fromLatin1(c.target));
    const QString logPath = dir.filePath(QStringLiteral("activity.log"));
    Put("Motion Monitor", "CaptureTarget", target);
    Put("Recording", "ActivityLog", logPath);
    Start();
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (phase == 0 && monitor.MonitorState == kMonitorWatching) {
                          camera->Cross();
                          phase = 1;
                      }
                  });
    ASSERT_EQ(phase, 1);
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    EXPECT_FALSE(QFile::exists(target));
    // The stop names its reason, which names the file.
    ASSERT_FALSE(boxes.boxes.empty());
    const QString stop = boxes.boxes.back().text;
    EXPECT_TRUE(stop.startsWith(QStringLiteral("Датчик движения остановлен\r\n")))
        << stop.toStdString();
    EXPECT_TRUE(stop.contains(QFileInfo(target).fileName())) << stop.toStdString();
    // The log: a line that says the activity was not recorded, and no line names the file.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QStringLiteral("\tnot recorded: ")).size(), 1)
        << lines.join(u'\n').toStdString();
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("\tnot recorded: "))) continue;
        EXPECT_FALSE(line.contains(target)) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorRecordingFailure,
    ::testing::Values(FailureCase{"MissingFolder", "missing/MONITOR.AVI", false},
                      FailureCase{"AFileWhereTheFolderShouldBe", "blocked/MONITOR.AVI", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::testing
