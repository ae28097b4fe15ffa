// The one way in to the journal: which log it opens, and one window however often it is asked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/MemorySettingsStore.h"
#include "review/JournalWindow.h"
#include "review/OpenJournal.h"
#include "settings/RecordingSettings.h"

namespace tarnwick::review {
namespace {

TEST(OpenJournalTest, OpensTheProgramsOwnLogOnceAndAnotherWhenNamed) {
    QTemporaryDir dir;
    MemorySettingsStore settings;
    // Without a setting: the log in the data folder (the tests' own, see test_env.cpp).
    EXPECT_EQ(OwnActivityLog(settings), DefaultActivityLogPath());
    const QString own = dir.filePath(QStringLiteral("own.log"));
    settings.SaveSetting(kAppTitle, kRecordingSection, QStringLiteral("ActivityLog"), own);
    EXPECT_EQ(OwnActivityLog(settings), own);
    // A bad value of another key of the section does not hide where the log is.
    settings.SaveSetting(kAppTitle, kRecordingSection, QStringLiteral("PreSeconds"),
                         QStringLiteral("many"));
    EXPECT_EQ(OwnActivityLog(settings), own);

    QPointer<JournalWindow> window = OpenJournal(settings);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Model().LogPath(), own);
    EXPECT_EQ(OpenJournal(settings), window.data()) << "the open one is raised";
    const QString other = dir.filePath(QStringLiteral("door.log"));
    EXPECT_EQ(OpenJournal(settings, other), window.data());
    EXPECT_EQ(window->Model().LogPath(), other);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "a closed journal is gone";
}

}  // namespace
}  // namespace tarnwick::review
