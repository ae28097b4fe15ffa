// The file dialog calling convention: filters, flags, in/out parameters, cancelled dialogs, and
// the Qt dialogs themselves with their preview pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "commands/CommandsTestSupport.h"
#include "commands/VideoPreviewPane.h"
#include "commands/mCmnDlg.h"
#include "support/MediaTools.h"

namespace tarnwick {
namespace {

using testing::RecordingFileDialogs;

// The NUL character, used to build the expected filter strings in which NUL separates the parts.
const QChar N(u'\0');

// Each '|' and each ':' becomes one NUL, and the result ends with two NULs, so "a:b|c" holds three
// parts.
TEST(FileDialogFilter, BarsAndColonsBecomeNulsWithTwoNulsAtTheEnd) {
    EXPECT_EQ(ConvertFilter("AVI Files (*.avi)|*.avi"),
              QString("AVI Files (*.avi)") + N + "*.avi" + N + N);
    EXPECT_EQ(ConvertFilter("a:b|c"), QString("a") + N + "b" + N + "c" + N + N);
}

// Entries count from 1, each a description and a pattern joined by one NUL. Index 0, an index past
// the last pair, or a string holding no entries all give an empty string.
TEST(FileDialogFilter, EntriesByIndex) {
    const QString two = ConvertFilter("AVI Files (*.avi)|*.avi|All Files (*.*)|*.*");
    EXPECT_EQ(GetFilterEntry(two, 1), QString("AVI Files (*.avi)") + N + "*.avi");
    EXPECT_EQ(GetFilterEntry(two, 2), QString("All Files (*.*)") + N + "*.*");
    EXPECT_EQ(GetFilterEntry(two, 3), QString());
    EXPECT_EQ(GetFilterEntry(two, 0), QString());
    EXPECT_EQ(GetFilterEntry(QString(N), 1), QString());
}

// The title is the text after the last '/', however long. An empty path, a path ending in '/' or
// "..", and a path holding a NUL all give an empty title.
TEST(FileDialogTitle, TheNamePartOrNothing) {
    const QString longName = QString(300, QChar(u'Ж')) + ".avi";
    const struct {
        QString path;
        QString title;
    } cases[] = {
        {"/home/user/Videos/MONITOR.AVI", "MONITOR.AVI"},
        {"MONITOR.AVI", "MONITOR.AVI"},
        {"/home/user/Видео/" + longName, longName},
        {"", ""},
        {"/home/user/", ""},
        {"/home/user/..", ""},
        {QString("/tmp/a") + N + "b", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDisplayTitle(c.path), c.title) << qPrintable(c.path);
}

// The flags each dialog sends for its options (the caller's extra flags lose 0x20 and 0x40).
struct FlagCase {
    // One row: the dialog kind, the option flags passed in, the caller's extra flags, and the
    // Flags value expected in the recorded request.
    const char* name;
    FileDialogKind kind;
    bool mustExist, multi, readOnly, hideReadOnly, overwrite;
    std::int32_t extra;
    std::int32_t sent;
};

// Parameterised over FlagCase so each row becomes a separately named test.
class FileDialogFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FileDialogFlags, Sent) {
    const FlagCase& c = GetParam();
    RecordingFileDialogs dialogs;
    QString name, title, filter = "AVI Files (*.avi)|*.avi";
    // flags carries the caller's extra bits in. readOnly is a local copy because the open-style
    // functions write it back.
    std::int32_t index = 1, flags = c.extra;
    bool readOnly = c.readOnly;
    switch (c.kind) {
        case FileDialogKind::Open:
            ShowOpenDialog(dialogs, name, title, c.mustExist, c.multi, readOnly, c.hideReadOnly,
                           filter, index, "", "", "", nullptr, flags);
            break;
        case FileDialogKind::OpenPreview:
            ShowOpenPreviewDialog(dialogs, name, title, c.mustExist, c.multi, readOnly,
                                  c.hideReadOnly, filter, index, "", "", "", nullptr, flags);
            break;
        case FileDialogKind::SavePreview:
            ShowSavePreviewDialog(dialogs, name, title, c.mustExist, c.multi, readOnly,
                                  c.hideReadOnly, filter, index, "", "", "", nullptr, flags);
            break;
        // The save form takes only the overwrite option; the other booleans of the row do not
        // reach it.
        case FileDialogKind::Save:
            ShowSaveDialog(dialogs, name, title, c.overwrite, filter, index, "", "", "", nullptr,
                           flags);
            break;
    }
    // Exactly one request per call, of the row's kind.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, c.kind);
    EXPECT_EQ(dialogs.calls[0].ofn.Flags, c.sent);
}

using K = FileDialogKind;
// Read across the rows: hideReadOnly sends 0x4, and mustExist adds 0x1000 for 0x1004. All four
// open options give 0x1205. Extra flags pass through except 0x20 and 0x40, so 0x80062 sends
// 0x80002. The plain save dialog sends 0x4 by itself, adding 0x2 when overwrite is asked. The
// preview save dialog sends 0x2 only when the caller's extra flags hold it.
INSTANTIATE_TEST_SUITE_P(
    Options, FileDialogFlags,
    ::testing::Values(
        FlagCase{"OpenMustExistHideReadOnly", K::Open, true, false, false, true, false, 0, 0x1004},
        FlagCase{"OpenEveryOption", K::Open, true, true, true, true, false, 0, 0x1205},
        FlagCase{"OpenExtraFlagsLoseHookAndTemplate", K::Open, false, false, false, false, false,
                 0x60, 0},
        FlagCase{"OpenExtraFlagsKept", K::Open, false, false, false, false, false, 0x80062,
                 0x80002},
        FlagCase{"PreviewOpenLikeOpen", K::OpenPreview, false, false, false, true, false, 0, 0x4},
        FlagCase{"PreviewSaveNeverAsksUnlessTold", K::SavePreview, false, false, false, true, false,
                 0, 0x4},
        FlagCase{"PreviewSaveAsksWhenTold", K::SavePreview, false, false, false, true, false, 0x2,
                 0x6},
        FlagCase{"SaveAsks", K::Save, false, false, false, false, true, 0, 0x6},
        FlagCase{"SaveDoesNotAsk", K::Save, false, false, false, false, false, 0, 0x4},
        FlagCase{"SaveExtraFlagsLoseHookAndTemplate", K::Save, false, false, false, false, false,
                 0x60, 0x4}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

// The recorder answers with a second file, filter index 2 and OFN_READONLY added to the flags.
// Both the request and the returned outputs are checked.
TEST(FileDialogCall, TheRequestAndTheChosenAnswer) {
    RecordingFileDialogs dialogs;
    dialogs.choose = "/home/user/Видео/second.avi";
    dialogs.chooseIndex = 2;
    dialogs.addFlags = OFN_READONLY;
    QWidget owner;
    QString name = "/home/user/Видео/first.avi", title = "first.avi";
    QString filter = "AVI Files (*.avi)|*.avi|All Files (*.*)|*.*";
    std::int32_t index = 1, flags = 0;
    bool readOnly = false;
    ASSERT_TRUE(ShowOpenDialog(dialogs, name, title, true, false, readOnly, true, filter, index,
                               "/home/user/Видео", "Load", "avi", &owner, flags));
    const OPENFILENAME& sent = dialogs.calls[0].ofn;
    EXPECT_EQ(sent.hwndOwner, &owner);
    // The filter is sent in its NUL form, while the index passes unchanged.
    EXPECT_EQ(sent.lpstrFilter, ConvertFilter("AVI Files (*.avi)|*.avi|All Files (*.*)|*.*"));
    EXPECT_EQ(sent.nFilterIndex, 1);
    EXPECT_EQ(sent.lpstrFile, "/home/user/Видео/first.avi");
    EXPECT_EQ(sent.lpstrFileTitle, "first.avi");
    EXPECT_EQ(sent.lpstrInitialDir, "/home/user/Видео");
    EXPECT_EQ(sent.lpstrTitle, "Load");
    EXPECT_EQ(sent.lpstrDefExt, "avi");

    // Name and title come from the chosen file, and the index from the chosen filter. The filter
    // narrows to that entry alone, and flags return as the 0x1004 sent plus OFN_READONLY, giving
    // 0x1005, which also sets readOnly.
    EXPECT_EQ(name, "/home/user/Видео/second.avi");
    EXPECT_EQ(title, "second.avi");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(filter, QString("All Files (*.*)") + N + "*.*");
    EXPECT_EQ(flags, 0x1005);
    EXPECT_TRUE(readOnly);
}

// A recorder given no answer cancels. Every kind then empties name, title and filter, sets flags
// to 0 and index to -1, and returns false.
TEST(FileDialogCall, ACancelledDialogClearsTheOutputs) {
    for (K kind : {K::Open, K::OpenPreview, K::SavePreview, K::Save}) {
        RecordingFileDialogs dialogs;
        QString name = "/tmp/a.avi", title = "a.avi", filter = "AVI Files (*.avi)|*.avi";
        std::int32_t index = 1, flags = 0x2;
        bool readOnly = true;
        bool chosen = false;
        if (kind == K::Save) {
            chosen = ShowSaveDialog(dialogs, name, title, true, filter, index, "", "", "", nullptr,
                                    flags);
        } else {
            // The three open-style functions share one signature, so one is picked into a function
            // pointer; the save function takes a shorter list and is called separately.
            auto show = kind == K::Open          ? ShowOpenDialog
                        : kind == K::OpenPreview ? ShowOpenPreviewDialog
                                                 : ShowSavePreviewDialog;
            chosen = show(dialogs, name, title, false, false, readOnly, false, filter, index, "",
                          "", "", nullptr, flags);
            EXPECT_TRUE(readOnly);  // never set false
        }
        EXPECT_FALSE(chosen);
        EXPECT_EQ(name, QString());
        EXPECT_EQ(title, QString());
        EXPECT_EQ(filter, QString());
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(index, -1);
    }
}

// With overwrite asked, the Qt save dialog keeps its overwrite confirmation. The filter string
// becomes the name filter, and the default extension becomes the suffix. Rejecting returns false
// with index -1.
TEST(QtFileDialogsTest, CancelReturnsNothing) {
    QtFileDialogs dialogs;
    testing::WhenModalShown<QFileDialog>([](QFileDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Save Palette");
        EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dlg->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dlg->nameFilters(), QStringList{"Palette Files (*.pal)"});
        EXPECT_EQ(dlg->defaultSuffix(), "pal");
        dlg->reject();
    });
    QString name, title, filter = "Palette Files (*.pal)|*.pal";
    std::int32_t index = 1, flags = 0;
    EXPECT_FALSE(ShowSaveDialog(dialogs, name, title, true, filter, index, "", "Save Palette",
                                "pal", nullptr, flags));
    EXPECT_EQ(index, -1);
}

TEST(QtFileDialogsTest, PreviewShowsTheFirstFrameAndTheLengthOfTheSelectedVideo) {
    QTemporaryDir dir;
    const QString video = dir.filePath("clip.avi");
    // Needs ffmpeg to build a 2 second, 10 fps test clip; if ffmpeg fails, the test returns early
    // and checks nothing.
    if (!testing::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2", "-c:v",
                          "mjpeg", video})) {
        return;
    }
    QtFileDialogs dialogs;
    QString paneText;
    bool pictureShown = false;
    testing::WhenModalShown<QFileDialog>([&](QFileDialog* dlg) {
        // Runs inside the dialog's modal loop, where the preview pane is one of its children.
        auto* pane = dlg->findChild<VideoPreviewPane*>();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(dlg->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dlg->windowTitle(), "Set Capture File");
        dlg->selectFile(video);
        QElapsedTimer clock;
        clock.start();
        // The pane updates only while events run, so they are pumped in 50 ms slices until a probe
        // is shown or 30 s pass.
        while (pane->shownProbes() == 0 && clock.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        paneText = pane->length()->text();
        pictureShown = !pane->picture()->pixmap().isNull();
        // accept is called through QDialog, whose accept is public; the virtual call still runs
        // the file dialog's own accept.
        static_cast<QDialog*>(dlg)->accept();
    });
    QString name = dir.filePath("other.avi"), title = "other.avi";
    QString filter = "AVI Files (*.avi)|*.avi";
    std::int32_t index = 1, flags = 0;
    bool readOnly = false;
    ASSERT_TRUE(ShowOpenPreviewDialog(dialogs, name, title, false, false, readOnly, true, filter,
                                      index, dir.path(), "Set Capture File", "avi", nullptr,
                                      flags));
    // The pane shows the length of the 2 second clip.
    EXPECT_EQ(paneText, "Длина: 2.0 с");
    EXPECT_TRUE(pictureShown);
    // The chosen clip replaces the name the dialog opened on, and index and filter describe the
    // single filter.
    EXPECT_EQ(name, video);
    EXPECT_EQ(title, "clip.avi");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(filter, QString("AVI Files (*.avi)") + N + "*.avi");
}

// Load Palette's dialog: "pal1" typed opens pal1.pal although the default extension is "Pal".
TEST(QtFileDialogsTest, TheDefaultExtensionFindsTheFileInAnyCase) {
    QTemporaryDir dir;
    // An empty file is enough: it only has to exist for a dialog that requires an existing file.
    QFile file(dir.filePath("pal1.pal"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QtFileDialogs dialogs;
    testing::WhenModalShown<QFileDialog>([](QFileDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText("pal1");
        // Accepting with "pal1" typed closes the dialog only if the extension "Pal" still finds
        // pal1.pal, despite the different case.
        static_cast<QDialog*>(dlg)->accept();
        // Were the name refused, the dialog would stay: nothing else may come of the test.
        if (dlg->isVisible()) dlg->reject();
    });
    QString name, title, filter = "Palette Files (*.pal)|*.pal";
    std::int32_t index = 1, flags = 0;
    bool readOnly = false;
    ASSERT_TRUE(ShowOpenDialog(dialogs, name, title, true, false, readOnly, true, filter, index,
                               dir.path(), "Load Palette", "Pal", nullptr, flags));
    // The returned name is the file as it exists on disk, in its own lower case.
    EXPECT_EQ(name, dir.filePath("pal1.pal"));
    EXPECT_EQ(title, "pal1.pal");
}

// A dialog asked to start in a pseudo file system, or on a name in one, starts in the videos
// folder instead; the name alone is kept.
TEST(QtFileDialogsTest, NeverStartsInAPseudoFileSystem) {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Created so the dialog has a real folder to fall back to.
    QDir().mkpath(videos);
    // Both the starting folder and the file name given lie inside a pseudo file system.
    for (const QString& folder : {QStringLiteral("/proc"), QStringLiteral("/sys/kernel")}) {
        QtFileDialogs dialogs;
        QString shownIn, typed;
        testing::WhenModalShown<QFileDialog>([&](QFileDialog* dlg) {
            // Records where the dialog opened and what its name box holds, then rejects it.
            shownIn = dlg->directory().absolutePath();
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                typed = edit->text();
            }
            dlg->reject();
        });
        QString name = folder + "/nonexist.avi", title = "nonexist.avi";
        QString filter = "AVI Files (*.avi)|*.avi";
        std::int32_t index = 1, flags = 0;
        bool readOnly = false;
        EXPECT_FALSE(ShowOpenPreviewDialog(dialogs, name, title, false, false, readOnly, true,
                                           filter, index, folder, "Set Capture File", "avi",
                                           nullptr, flags));
        EXPECT_EQ(shownIn, QDir(videos).absolutePath()) << folder.toStdString();
        EXPECT_EQ(typed, "nonexist.avi");
    }
}

// Set Capture File's preview shows the file the dialog opens on before anything is clicked.
TEST(QtFileDialogsTest, PreviewShowsTheFileTheDialogOpensOn) {
    QTemporaryDir dir;
    // The same clip as the preview test, under the name the dialog is given to start on.
    const QString video = dir.filePath("MONITOR.AVI");
    if (!testing::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2", "-c:v",
                          "mjpeg", video})) {
        return;
    }
    QtFileDialogs dialogs;
    QString paneText;
    testing::WhenModalShown<QFileDialog>([&](QFileDialog* dlg) {
        auto* pane = dlg->findChild<VideoPreviewPane*>();
        ASSERT_NE(pane, nullptr);
        QElapsedTimer clock;
        clock.start();
        // Nothing is selected here, so any probe shown came from the starting name.
        while (pane->shownProbes() == 0 && clock.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        paneText = pane->length()->text();
        dlg->reject();
    });
    QString name = video, title = "MONITOR.AVI";
    QString filter = "AVI Files (*.avi)|*.avi";
    std::int32_t index = 1, flags = 0;
    bool readOnly = false;
    // The return value is not checked: the dialog is rejected, and only the pane text matters.
    ShowOpenPreviewDialog(dialogs, name, title, false, false, readOnly, true, filter, index,
                          dir.path(), "Set Capture File", "avi", nullptr, flags);
    EXPECT_EQ(paneText, "Длина: 2.0 с");
}

}  // namespace
}  // namespace tarnwick
