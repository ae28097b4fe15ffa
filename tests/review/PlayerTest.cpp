// Playback in the journal: frames decoded on the player's thread, stepping, jumping and
// playing to the end; a file that cannot be read is told, not shown.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "review/NumberedClip.h"
#include "review/Player.h"

namespace tarnwick::review {
namespace {

using testing::kFrames;
using testing::NumberedClip;
using testing::NumberOf;

// Waits for the frame `index` to be shown.
bool Shows(Player& player, qint64 index) {
    // Both conditions are polled together for up to 30 s, so the wait ends only once frame `index`
    // has a non-null image, not merely once the index reads `index`.
    return QTest::qWaitFor([&] { return player.Index() == index && !player.Frame().isNull(); },
                           30000);
}

// NumberOf reads the number drawn into the shown picture, so each check after a wait confirms that
// the image matches Index(), not just that the counter moved.
TEST(PlayerTest, StepsJumpsAndPlaysToTheEnd) {
    QTemporaryDir dir;
    const QString clip = NumberedClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    Player player;
    QSignalSpy opened(&player, &Player::opened);
    player.Open(clip);
    ASSERT_TRUE(opened.wait(30000));
    EXPECT_EQ(player.Frames(), kFrames);
    EXPECT_DOUBLE_EQ(player.Fps(), 10.0);
    ASSERT_TRUE(Shows(player, 0));
    player.Step(1);
    ASSERT_TRUE(Shows(player, 1));
    EXPECT_EQ(NumberOf(player.Frame()), 1);
    player.Seek(30);
    ASSERT_TRUE(Shows(player, 30));
    EXPECT_EQ(NumberOf(player.Frame()), 30);
    // Step is relative to the current frame: from 30, Step(-1) must land on 29.
    player.Step(-1);
    ASSERT_TRUE(Shows(player, 29));
    EXPECT_EQ(NumberOf(player.Frame()), 29);

    // The spy is attached before Play, so it counts both changes: one when playing starts and one
    // when it stops by itself at frame kFrames - 1.
    QSignalSpy playing(&player, &Player::playingChanged);
    player.Play();
    EXPECT_TRUE(player.Playing());
    ASSERT_TRUE(Shows(player, kFrames - 1));
    EXPECT_EQ(NumberOf(player.Frame()), kFrames - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.Playing(); }, 30000)) << "stops at the end";
    EXPECT_EQ(playing.count(), 2);
}

TEST(PlayerTest, AnUnreadableFileIsToldWithItsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.avi"));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4000 copies of one byte under an .avi name give Open a file that should not yield any frame.
    bad.write(QByteArray(4000, '\x55'));
    bad.close();
    Player player;
    QSignalSpy opened(&player, &Player::opened);
    player.Open(path);
    ASSERT_TRUE(opened.wait(30000));
    // The third argument of `opened` carries the reason text; a non-empty reason, zero frames and
    // a refused Play are how the failure shows.
    EXPECT_FALSE(opened.first().at(2).toString().isEmpty());
    EXPECT_EQ(player.Frames(), 0);
    player.Play();
    EXPECT_FALSE(player.Playing());
}

}  // namespace
}  // namespace tarnwick::review
