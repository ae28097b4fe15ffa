// "CaptureType" 1 on a fresh account: the capture file is restored at the start as with type 0,
// its folder is made when it is the default one, and every activity is recorded beside it,
// named after it.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "monitor/MonitorRig.h"
#include "settings/MotionSettings.h"

namespace tarnwick::testing {
namespace {

struct HomeCase {
    const char* name;
    const char* target;  // the capture file under the fresh home; nullptr: the default one
};

class MonitorCaptureFile : public MonitorRig, public ::testing::WithParamInterface<HomeCase> {
protected:
    void SetUp() override {
        MonitorRig::SetUp();
        home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved.append({name, qgetenv(name)});
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    }
    void TearDown() override {
        MonitorRig::TearDown();
        for (const auto& [name, value] : saved) qputenv(name, value);
    }
    QString home;
    QList<QPair<const char*, QByteArray>> saved;
};

TEST_P(MonitorCaptureFile, TheFirstActivityIsRecordedBesideTheCaptureFileNamedAfterIt) {
    const HomeCase& c = GetParam();
    QString target;
    if (c.target != nullptr) {
        // A folder of its own, as the user chose it.
        target = home + QStringLiteral("/") + QString::fromLatin1(c.target);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    } else {
        target = DefaultCaptureFile();
        ASSERT_TRUE(target.startsWith(home)) << target.toStdString();
        ASSERT_FALSE(QFileInfo::exists(QFileInfo(target).path()));
    }
    Put("Motion Monitor", "CaptureTarget", target);
    Put("Motion Monitor", "CaptureType", "1");
    Start();
    const QFileInfo info(target);
    const auto recordings = [&] {
        return QDir(info.path())
            .entryList({info.completeBaseName() + QStringLiteral("-*.avi")}, QDir::Files);
    };
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == kMonitorWatching) {
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && st == kMonitorWatching && !Attention() &&
                                 !recordings().isEmpty()) {
                          Key(Qt::Key_Escape);
                          phase = 2;
                      }
                  });
    ASSERT_EQ(phase, 2) << "nothing recorded beside " << target.toStdString();
    EXPECT_EQ(recordings().size(), 1);
    EXPECT_EQ(StopMessages(), 1) << "stopped by ESC only";
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorCaptureFile,
                         ::testing::Values(HomeCase{"AFolderOfItsOwn", "Garden/GARDEN.AVI"},
                                           HomeCase{"TheDefaultFolderIsMade", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::testing
