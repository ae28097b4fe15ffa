// Set capture file, Set File Size and the reservation of the capture file's space on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QValidator>

#include "capture/mVFW.h"
#include "commands/CaptureFileCommands.h"
#include "commands/CommandsTestSupport.h"
#include "commands/FileLocations.h"
#include "commands/frmAlloc.h"
#include "platform/capture/CaptureRecords.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::CaptureWorld;
using testing::RecordingFileDialogs;
using testing::RecordingMessageBoxes;

// 2^20 bytes; the dialogs count sizes in these units.
constexpr std::int64_t kMByte = 1048576;

// Creates or truncates the file, then sets only its length with resize; nothing here controls how
// much of it is allocated on disk.
void WriteFile(const QString& path, std::int64_t bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(bytes));
}

// Bytes the file holds on disk (allocated blocks), not only its length.
std::int64_t BytesOnDisk(const QString& path) {
    // POSIX stat counts st_blocks in 512-byte units, so the product is the space actually
    // allocated. A sparse file of the same length shows less. The function returns -1 when stat
    // fails.
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// A free-space query that ignores the path it is given and always reports `mbytes` MBytes,
// converted to bytes.
FreeBytesQuery FreeMBytes(std::uint64_t mbytes) {
    return [mbytes](const QString&) { return std::optional<std::uint64_t>(mbytes * kMByte); };
}

// setFileSizeRuns counts calls of the context's Set File Size callback, showing whether
// SetCaptureFile went on to ask for a size.
struct CommandWorld : CaptureWorld {
    RecordingMessageBoxes boxes;
    RecordingFileDialogs dialogs;
    int setFileSizeRuns = 0;
    // The window is a parameter so a test can pass nullptr. Free space is always 100 MBytes here.
    CaptureFileContext Context(CapHwnd capwnd) {
        return CaptureFileContext{nullptr, capwnd,          boxes,
                                  dialogs, FreeMBytes(100), [this] { ++setFileSizeRuns; }};
    }
};

// --- Set capture file ------------------------------------------------------------------------

TEST(SetCaptureFileCommand, OpensThePreviewDialogOnTheCurrentFile) {
    CommandWorld w;
    auto ctx = w.Context(&w.window);
    SetCaptureFile(ctx);
    ASSERT_EQ(w.dialogs.calls.size(), 1u);
    const auto& call = w.dialogs.calls[0];
    EXPECT_EQ(call.kind, FileDialogKind::OpenPreview);
    // The dialog opens on the current capture file: the full path as the file, the bare name as
    // the title, and the temporary folder as the start folder.
    EXPECT_EQ(call.ofn.lpstrFile, w.Path("MONITOR.AVI"));
    EXPECT_EQ(call.ofn.lpstrFileTitle, "MONITOR.AVI");
    EXPECT_EQ(call.ofn.lpstrInitialDir, w.dir.path());
    EXPECT_EQ(call.ofn.lpstrTitle, "Set Capture File");
    // Compared with ConvertFilter of the same "|"-separated text, so the test holds whatever form
    // the conversion gives.
    EXPECT_EQ(call.ofn.lpstrFilter, ConvertFilter("AVI Files (*.avi)|*.avi"));
    EXPECT_EQ(call.ofn.nFilterIndex, 1);
    EXPECT_EQ(call.ofn.lpstrDefExt, "avi");
    // The file need not exist; the read-only box is hidden.
    EXPECT_EQ(call.ofn.Flags, OFN_HIDEREADONLY);
    // Cancelled: nothing else happens.
    EXPECT_EQ(w.CaptureFile(), w.Path("MONITOR.AVI"));
    // The capture file is still the default and no size dialog ran, because the recorder answered
    // cancel.
    EXPECT_EQ(w.setFileSizeRuns, 0);
    EXPECT_TRUE(w.boxes.boxes.empty());
}

TEST(SetCaptureFileCommand, ANewNameOpensSetFileSizeAnExistingOneDoesNot) {
    CommandWorld w;
    auto ctx = w.Context(&w.window);
    WriteFile(w.Path("old.avi"), 10);
    w.dialogs.choose = w.Path("old.avi");
    // The file already exists, so the name is taken without asking for a size.
    SetCaptureFile(ctx);
    EXPECT_EQ(w.CaptureFile(), w.Path("old.avi"));
    EXPECT_EQ(w.setFileSizeRuns, 0);

    // A long Cyrillic name is kept whole.
    const QString fresh = w.Path(QString(200, QChar(u'Ё')) + ".avi");
    w.dialogs.choose = fresh;
    SetCaptureFile(ctx);
    // Compared whole, so any cutting of the long name would show here.
    EXPECT_EQ(w.CaptureFile(), fresh);
    EXPECT_EQ(w.setFileSizeRuns, 1);
    EXPECT_TRUE(w.boxes.boxes.empty());
}

TEST(SetCaptureFileCommand, ARefusedNameIsReportedWithItsTitle) {
    CommandWorld w;
    auto ctx = w.Context(nullptr);  // no capture window: every operation fails
    w.dialogs.choose = w.Path("new.avi");
    SetCaptureFile(ctx);
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    // The message ends with the file's bare name, not its full path.
    EXPECT_EQ(w.boxes.boxes[0].text, "Could not set new capture file: new.avi");
    EXPECT_EQ(w.boxes.boxes[0].title, "Tarnwick");
    EXPECT_EQ(w.boxes.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(w.setFileSizeRuns, 0);
}

// A place that cannot hold a regular file is refused with the reason, and the capture file stays.
TEST(SetCaptureFileCommand, APlaceThatCannotHoldAFileIsRefused) {
    // Each path is refused before it is set. The message is the fixed text and the bare name, then
    // a newline and a reason that names the folder, taken from the path even when the folder does
    // not exist.
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"proc", "/proc/nonexist.avi", "/proc — системная папка, видеофайлов в ней не бывает."},
        {"sys", "/sys/kernel/x.avi", "/sys/kernel — системная папка, видеофайлов в ней не бывает."},
        {"dev", "/dev/shm2/x.avi", "/dev/shm2 — системная папка, видеофайлов в ней не бывает."},
        {"missing folder", "/nonexistent-tarnwick/x.avi",
         "Папка /nonexistent-tarnwick не существует."},
    };
    for (const auto& c : cases) {
        CommandWorld w;
        auto ctx = w.Context(&w.window);
        w.dialogs.choose = c.path;
        SetCaptureFile(ctx);
        // The capture file stays the world's default after each refusal.
        EXPECT_EQ(w.CaptureFile(), w.Path("MONITOR.AVI")) << c.name;
        EXPECT_EQ(w.setFileSizeRuns, 0) << c.name;
        ASSERT_EQ(w.boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(w.boxes.boxes[0].text,
                  "Could not set new capture file: " + QFileInfo(c.path).fileName() + "\n" +
                      QString::fromUtf8(c.reason))
            << c.name;
        EXPECT_EQ(w.boxes.boxes[0].title, "Tarnwick");
    }
    // A folder chosen as the file is no regular file either.
    CommandWorld w;
    auto ctx = w.Context(&w.window);
    // The folder exists, so the check must look at what kind of entry the chosen path is, not only
    // whether it exists.
    ASSERT_TRUE(QDir(w.dir.path()).mkdir("clips"));
    w.dialogs.choose = w.Path("clips");
    SetCaptureFile(ctx);
    EXPECT_EQ(w.CaptureFile(), w.Path("MONITOR.AVI"));
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_TRUE(w.boxes.boxes[0].text.endsWith(w.Path("clips") + " — не обычный файл."))
        << w.boxes.boxes[0].text.toStdString();
}

// /proc, /sys and /dev count as pseudo file systems, and so does anything below them, including
// paths that do not exist and a path whose ".." leads back into /proc. The dialog's start folder
// swaps those for the user's Movies location and keeps any other path, even one not yet made.
TEST(FileLocations, PseudoFileSystemsAndTheDialogsStartFolder) {
    QTemporaryDir dir;
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const struct {
        QString path;
        bool pseudo;
    } cases[] = {{"/proc", true},     {"/proc/self/fd", true},
                 {"/sys", true},      {"/dev", true},
                 {"/dev/null", true}, {"/proc/../proc/nonexist", true},
                 {dir.path(), false}, {dir.filePath("not/yet/made"), false},
                 {"/", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsOnPseudoFileSystem(c.path), c.pseudo) << c.path.toStdString();
        EXPECT_EQ(DialogStartFolder(c.path), c.pseudo ? videos : c.path) << c.path.toStdString();
    }
    // An ordinary file in a writable temporary folder has no problem, given as an empty string.
    EXPECT_EQ(CaptureFileProblem(dir.filePath("MONITOR.AVI")), "");
}

// The extension is matched in any case and the name comes back as it is on disk. The typed base
// must match exactly ("PAL1" finds nothing). A name that already carries the extension, another
// extension, or an empty name finds nothing. With both pal3.Pal and pal3.pal present, pal3.Pal is
// expected.
TEST(FileLocations, TheDefaultExtensionMatchesInAnyCase) {
    QTemporaryDir dir;
    for (const char* name : {"pal1.pal", "pal2.PAL", "pal3.Pal", "pal3.pal", "other.txt"}) {
        WriteFile(dir.filePath(name), 1);
    }
    const struct {
        const char* typed;
        const char* found;  // empty: none
    } cases[] = {{"pal1", "pal1.pal"}, {"pal2", "pal2.PAL"}, {"pal3", "pal3.Pal"}, {"PAL1", ""},
                 {"pal4", ""},         {"pal1.pal", ""},     {"other", ""},        {"", ""}};
    for (const auto& c : cases) {
        const QString found = FileWithExtension(dir.path(), c.typed, "Pal");
        EXPECT_EQ(found, *c.found ? dir.filePath(c.found) : QString()) << c.typed;
    }
}

// --- Set File Size ---------------------------------------------------------------------------

TEST(SetFileSizeDialog, TextsAndStartValuesFromTheFileLength) {
    // The start value is the file's length in whole MBytes and never below 1: no file, 0 and half
    // a MByte all give 1, 3145728 gives 3, and 10 MBytes plus 5 bytes gives 10. The start value is
    // selected.
    const struct {
        std::int64_t length;  // -1: no file
        const char* start;
    } cases[] = {{-1, "1"},
                 {0, "1"},
                 {400000, "1"},
                 {524288, "1"},
                 {3145728, "3"},
                 {10 * kMByte + 5, "10"},
                 {12345 * kMByte, "12345"}};
    for (const auto& c : cases) {
        CaptureWorld w;
        if (c.length >= 0) WriteFile(w.CaptureFile(), c.length);
        frmAlloc dlg(&w.window, nullptr, FreeMBytes(20000));
        EXPECT_EQ(dlg.txtAlloc->text(), c.start) << c.length;
        EXPECT_EQ(dlg.txtAlloc->selectedText(), c.start);
        // The free space is shown in MBytes as the query reports it.
        EXPECT_EQ(dlg.lblFreeDisk->text(), "20000");
    }
    {
        // A start value above a free space of five digits is clamped to it whole.
        CaptureWorld w;
        WriteFile(w.CaptureFile(), 12345 * kMByte);
        frmAlloc dlg(&w.window, nullptr, FreeMBytes(11000));
        EXPECT_EQ(dlg.txtAlloc->text(), "11000");
        // AllocBytes is the shown MBytes times kMByte.
        EXPECT_EQ(dlg.AllocBytes(), std::optional<std::int64_t>(11000 * kMByte));
    }
    CaptureWorld w;
    frmAlloc dlg(&w.window, nullptr, FreeMBytes(120));
    EXPECT_EQ(dlg.windowTitle(), "Set File Size");
    EXPECT_EQ(dlg.Label1->text(),
              "Enter the Amount of disk space to set aside for the capture "
              "file.  Existing video data in the file will be lost.");
    EXPECT_EQ(dlg.Label2->text(), "Free disk space:");
    EXPECT_EQ(dlg.Label3->text(), "Capture file size:");
    EXPECT_EQ(dlg.Label5->text(), "MBytes");
    EXPECT_EQ(dlg.Label6->text(), "MBytes");
    EXPECT_EQ(dlg.cmdOK->text(), "&OK");
    EXPECT_EQ(dlg.cmdCancel->text(), "&Cancel");
    // At most four digits typed.
    int pos = 0;
    QString typed = "9999";
    EXPECT_EQ(dlg.txtAlloc->validator()->validate(typed, pos), QValidator::Acceptable);
    typed = "10000";
    EXPECT_EQ(dlg.txtAlloc->validator()->validate(typed, pos), QValidator::Invalid);
    // Neither a close box nor minimize and maximize buttons, so the dialog is left by OK or
    // Cancel.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST(SetFileSizeDialog, OnlyDigitsAndNeverMoreThanTheFreeSpace) {
    CaptureWorld w;
    frmAlloc dlg(&w.window, nullptr, FreeMBytes(120));
    int pos = 0;
    QString typed = "12a";
    // Letters and a minus sign are refused outright by the validator.
    EXPECT_EQ(dlg.txtAlloc->validator()->validate(typed, pos), QValidator::Invalid);
    typed = "-5";
    EXPECT_EQ(dlg.txtAlloc->validator()->validate(typed, pos), QValidator::Invalid);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"500", "120"}, {"120", "120"}, {"99", "99"}, {"", ""}, {"0", "0"}};
    for (const auto& c : cases) {
        dlg.txtAlloc->setText(c.typed);
        EXPECT_EQ(dlg.txtAlloc->text(), c.shown) << c.typed;
    }
    // Free space unknown (the query fails and reads 0): not limited.
    frmAlloc unknown(&w.window, nullptr, [](const QString&) { return std::nullopt; });
    EXPECT_EQ(unknown.lblFreeDisk->text(), "0");
    unknown.txtAlloc->setText("9999");
    EXPECT_EQ(unknown.txtAlloc->text(), "9999");
}

TEST(SetFileSizeDialog, SizesOf2048MBytesAndMoreDoNotWrap) {
    CaptureWorld w;
    frmAlloc dlg(&w.window, nullptr, FreeMBytes(20000));
    dlg.txtAlloc->setText("2048");
    // 2048 MBytes is 2^31 bytes, one past the largest 32-bit signed value, so AllocBytes must be
    // computed in 64 bits. An empty box gives no size at all.
    EXPECT_EQ(dlg.AllocBytes(), std::optional<std::int64_t>(2147483648LL));
    dlg.txtAlloc->setText("9999");
    EXPECT_EQ(dlg.AllocBytes(), std::optional<std::int64_t>(9999LL * kMByte));
    dlg.txtAlloc->setText("");
    EXPECT_EQ(dlg.AllocBytes(), std::nullopt);
}

// OK sets the file's length to exactly 3 MBytes and allocates at least that much on disk, so the
// reserved space is not left sparse.
TEST(SetFileSizeDialog, OkReservesTheSpaceOnDisk) {
    CaptureWorld w;
    WriteFile(w.CaptureFile(), 100);
    frmAlloc dlg(&w.window, nullptr, FreeMBytes(1000));
    dlg.txtAlloc->setText("3");
    dlg.cmdOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(w.CaptureFile()).size(), 3 * kMByte);
    EXPECT_GE(BytesOnDisk(w.CaptureFile()), 3 * kMByte);
    EXPECT_TRUE(w.errors.empty());
}

TEST(SetFileSizeDialog, AnEmptyBoxOrCancelReservesNothing) {
    CaptureWorld w;
    WriteFile(w.CaptureFile(), 1000);
    {
        frmAlloc dlg(&w.window, nullptr, FreeMBytes(1000));
        dlg.txtAlloc->setText("");
        dlg.cmdOK->click();
        // An empty box still accepts the dialog, but nothing is reserved.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        frmAlloc dlg(&w.window, nullptr, FreeMBytes(1000));
        dlg.txtAlloc->setText("5");
        dlg.cmdCancel->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // Neither the empty OK nor the Cancel changed the 1000-byte file.
    EXPECT_EQ(QFileInfo(w.CaptureFile()).size(), 1000);
}

// --- capFileAlloc ----------------------------------------------------------------------------

TEST(CaptureFileAlloc, MakesTheFileThatLargeOnDiskAndReplacesItsContents) {
    CaptureWorld w;
    WriteFile(w.CaptureFile(), 7 * kMByte);
    // A 7 MByte file shrinks to 2 MBytes, so the length is set exactly, not only grown.
    ASSERT_TRUE(capFileAlloc(&w.window, 2 * kMByte));
    EXPECT_EQ(QFileInfo(w.CaptureFile()).size(), 2 * kMByte);
    EXPECT_GE(BytesOnDisk(w.CaptureFile()), 2 * kMByte);
    // A new file is made.
    w.window.setCaptureFile(w.Path("new.avi").toStdString());
    // A capture file that does not exist yet is created and allocated.
    ASSERT_TRUE(capFileAlloc(&w.window, kMByte));
    EXPECT_GE(BytesOnDisk(w.Path("new.avi")), kMByte);
    EXPECT_TRUE(w.errors.empty());
}

TEST(CaptureFileAlloc, AFailureGoesToTheErrorCallbackNamingTheFile) {
    {
        CaptureWorld w;
        // The folder does not exist, so the file cannot be opened. That is reported as
        // IDS_CAP_CANTOPEN with the full path in the text.
        const QString missing = w.Path("no such folder/file.avi");
        w.window.setCaptureFile(missing.toStdString());
        EXPECT_FALSE(capFileAlloc(&w.window, kMByte));
        ASSERT_EQ(w.errors.size(), 1u);
        EXPECT_EQ(w.errors[0].first, IDS_CAP_CANTOPEN);
        EXPECT_TRUE(w.errors[0].second.contains(missing));
    }
    {
        // More than any disk holds.
        CaptureWorld w;
        // 2^60 bytes cannot be written. That is reported as a write error naming the file, and at
        // most 4096 bytes stay allocated.
        EXPECT_FALSE(capFileAlloc(&w.window, std::int64_t{1} << 60));
        ASSERT_EQ(w.errors.size(), 1u);
        EXPECT_EQ(w.errors[0].first, IDS_CAP_FILE_WRITE_ERROR);
        EXPECT_TRUE(w.errors[0].second.contains(w.CaptureFile()));
        EXPECT_LE(BytesOnDisk(w.CaptureFile()), 4096);
    }
    // With no window there is no error callback to call; the call only returns false.
    EXPECT_FALSE(capFileAlloc(nullptr, kMByte));
}

}  // namespace
}  // namespace tarnwick
