// The file commands on frames, palettes and the recorded file, Freeze one frame, and the Capture
// Frames dialog, over the test camera with recorded file dialogs and message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "commands/CommandsTestSupport.h"
#include "commands/FrameFileCommands.h"
#include "commands/frmCapFrame.h"
#include "support/MediaTools.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::CameraWorld;
using testing::RecordingFileDialogs;
using testing::RecordingMessageBoxes;

// The camera world, plus recorded boxes and file dialogs. Read returns an empty array when the
// file cannot be opened.
struct FrameWorld : CameraWorld {
    RecordingMessageBoxes boxes;
    RecordingFileDialogs dialogs;
    CaptureFileContext Context() { return CaptureFileContext{nullptr, &window, boxes, dialogs}; }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString& name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// One row per file command. The table gives the dialog each command must ask with, and the message
// it shows on failure.
struct FileCommandCase {
    const char* name;
    void (*command)(CaptureFileContext&);
    FileDialogKind kind;
    const char* title;
    const char* filter;
    const char* extension;
    std::int32_t flags;
    bool programFolder;   // initial folder: the program's own
    // The Open row is the only one whose failure message gets the chosen file's bare name
    // appended.
    const char* failure;  // the message, the file's title appended for a load
};

// Load palette is the only row that opens an existing file: it starts in the program's folder and
// requires the file to exist. Saving the captured file has an empty title and no overwrite prompt.
const FileCommandCase kFileCommands[] = {
    {"Save captured file as", SaveCapturedFileAs, FileDialogKind::SavePreview, "",
     "AVI Files (*.avi)|*.avi", "avi", OFN_HIDEREADONLY, false, "Problems saving capture file"},
    {"Save single frame", SaveSingleFrame, FileDialogKind::Save, "Save Single Frame",
     "DIB Bitmap Files (*.bmp)|*.bmp", "bmp", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, false,
     "Problem saving frame"},
    {"Save palette", SavePalette, FileDialogKind::Save, "Save Palette",
     "Palette Files (*.pal)|*.pal", "pal", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, false,
     "Problem saving palette"},
    {"Load palette", LoadPalette, FileDialogKind::Open, "Load Palette",
     "Palette Files (*.pal)|*.pal", "Pal", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, true,
     "Could not load palette file: "},
};

TEST(FileCommands, EachAsksWithItsDialogAndDoesNothingWhenCancelled) {
    for (const FileCommandCase& c : kFileCommands) {
        SCOPED_TRACE(c.name);
        FrameWorld w;
        auto ctx = w.Context();
        c.command(ctx);
        ASSERT_EQ(w.dialogs.calls.size(), 1u);
        const OPENFILENAME& ofn = w.dialogs.calls[0].ofn;
        EXPECT_EQ(w.dialogs.calls[0].kind, c.kind);
        EXPECT_EQ(ofn.lpstrTitle, c.title);
        EXPECT_EQ(ofn.lpstrFilter, ConvertFilter(c.filter));
        EXPECT_EQ(ofn.nFilterIndex, 1);
        EXPECT_EQ(ofn.lpstrDefExt, c.extension);
        EXPECT_EQ(ofn.Flags, c.flags);
        // Every dialog starts with an empty file name.
        EXPECT_EQ(ofn.lpstrFile, "");
        EXPECT_EQ(ofn.lpstrInitialDir,
                  c.programFolder ? QCoreApplication::applicationDirPath() : QString());
        EXPECT_TRUE(w.boxes.boxes.empty());
        EXPECT_TRUE(w.dir.isValid());
        // After a cancel the temporary folder holds no files, so no command wrote anything before
        // asking.
        EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files), QStringList());
    }
}

TEST(FileCommands, AFailedOperationShowsItsMessage) {
    for (const FileCommandCase& c : kFileCommands) {
        SCOPED_TRACE(c.name);
        FrameWorld w;
        // No frame held, no recorded file, a folder that does not exist, no palette file.
        w.dialogs.choose = w.Path("missing/target.x");
        auto ctx = w.Context();
        c.command(ctx);
        ASSERT_EQ(w.boxes.boxes.size(), 1u);
        const auto& box = w.boxes.boxes[0];
        const QString expected =
            QString::fromLatin1(c.failure) + (c.kind == FileDialogKind::Open ? "target.x" : "");
        EXPECT_EQ(box.text, expected);
        EXPECT_EQ(box.title, "Tarnwick");
        EXPECT_EQ(box.icon, MsgIcon::Information);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
    }
}

TEST(FileCommands, SaveSingleFrameWritesTheFrozenFrame) {
    FrameWorld w;
    QAction preview;
    QAction overlay;
    preview.setCheckable(true);
    preview.setChecked(true);
    overlay.setCheckable(true);
    overlay.setChecked(true);
    w.window.setPreview(true);
    // Freezing unchecks both actions, stops the preview and keeps one frame; its number is saved
    // to prove that the saving frame is the same frame.
    FreezeOneFrame(&w.window, &overlay, &preview);
    EXPECT_FALSE(preview.isChecked());
    EXPECT_FALSE(overlay.isChecked());
    EXPECT_FALSE(w.window.isPreviewing());
    ASSERT_FALSE(w.window.lastFrame().empty());
    const std::uint64_t frozen = w.window.lastFrame().number;

    w.dialogs.choose = w.Path("frame.bmp");
    auto ctx = w.Context();
    SaveSingleFrame(ctx);
    EXPECT_TRUE(w.boxes.boxes.empty());
    const QByteArray bmp = w.Read("frame.bmp");
    // The 54 bytes are the standard BMP headers (a 14-byte file header plus a 40-byte info
    // header). The pixel data after them must equal the held frame byte for byte.
    ASSERT_EQ(bmp.size(), 54 + static_cast<int>(w.format.imageBytes()));
    EXPECT_EQ(bmp.left(2), "BM");
    const RawFrame& raw = w.window.lastFrame();
    EXPECT_EQ(raw.number, frozen);
    EXPECT_EQ(bmp.mid(54), QByteArray(reinterpret_cast<const char*>(raw.bits),
                                      static_cast<int>(w.format.imageBytes())));
}

TEST(FileCommands, SaveCapturedFileAsReplacesAnExistingFileWithoutAsking) {
    FrameWorld w;
    // One single frame is captured so that a recorded CAPTURE.AVI exists to be copied.
    ASSERT_TRUE(capCaptureSingleFrameOpen(&w.window));
    ASSERT_TRUE(capCaptureSingleFrame(&w.window));
    ASSERT_TRUE(capCaptureSingleFrameClose(&w.window));
    w.Write("copy.avi", "older");
    w.dialogs.choose = w.Path("copy.avi");
    auto ctx = w.Context();
    SaveCapturedFileAs(ctx);
    EXPECT_TRUE(w.boxes.boxes.empty());
    EXPECT_FALSE(w.dialogs.calls[0].ofn.Flags & OFN_OVERWRITEPROMPT);
    // The older copy.avi is replaced by the recorded file without any prompt.
    EXPECT_EQ(w.Read("copy.avi"), w.Read("CAPTURE.AVI"));
}

TEST(FileCommands, APaletteSavedIsLoadedBack) {
    FrameWorld w;
    w.dialogs.choose = w.Path("grey.pal");
    auto ctx = w.Context();
    SavePalette(ctx);
    ASSERT_TRUE(QFile::exists(w.Path("grey.pal")));
    LoadPalette(ctx);
    EXPECT_TRUE(w.boxes.boxes.empty());
    // The palette written is read back as 256 entries.
    EXPECT_EQ(w.window.palette().size(), 256u);
}

// --- Capture Frames ---------------------------------------------------------------------------

struct FramesWorld : FrameWorld {
    QAction preview;
    QAction overlay;
    FramesWorld() {
        preview.setCheckable(true);
        preview.setChecked(true);
        overlay.setCheckable(true);
        window.setPreview(true);
    }
    CapFrameContext Frames() { return CapFrameContext{&window, boxes, &overlay, &preview}; }
};

TEST(frmCapFrame, ThreeCapturesCountThreeFramesIntoAWholeFile) {
    FramesWorld w;
    {
        // The inner scope destroys the dialog before the checks below it, which rely on the dialog
        // having released the capture file.
        frmCapFrame dlg(w.Frames(), nullptr);
        EXPECT_EQ(dlg.windowTitle(), "Capture Frames");
        EXPECT_FALSE(dlg.isModal());
        EXPECT_EQ(dlg.lblPrompt->text(), "Select Capture to capture an image to");
        EXPECT_EQ(dlg.lblCapFile->text(), w.CaptureFile());
        EXPECT_EQ(dlg.lblFrames->text(), "0 Frames");
        EXPECT_EQ(dlg.cmdCapture->text(), "C&apture");
        EXPECT_EQ(dlg.cmdCancel->text(), "&Cancel");
        EXPECT_FALSE(w.preview.isChecked());
        EXPECT_FALSE(w.window.isPreviewing());
        // Each click appends one frame to the capture file; probeVideo shows the count in the file
        // after each one.
        for (int n = 1; n <= 3; ++n) {
            dlg.cmdCapture->click();
            EXPECT_EQ(dlg.lblFrames->text(), QStringLiteral("%1 Frames").arg(n));
            EXPECT_EQ(testing::probeVideo(w.CaptureFile()).value("nb_read_frames"),
                      QString::number(n));
        }
        // After capturing, Cancel reads "Close" with no ampersand, unlike the palette dialog's
        // "&Close".
        EXPECT_EQ(dlg.cmdCancel->text(), "Close");
        dlg.show();
        dlg.cmdCancel->click();
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_TRUE(w.boxes.boxes.empty());
    EXPECT_FALSE(w.window.isPreviewing());
    EXPECT_EQ(testing::probeVideo(w.CaptureFile()).value("nb_read_frames"), "3");
    // Closed: the file is free for single frames again.
    EXPECT_TRUE(capCaptureSingleFrameOpen(&w.window));
    EXPECT_TRUE(capCaptureSingleFrameClose(&w.window));
}

TEST(frmCapFrame, AFailedCaptureIsReportedAndTheCounterStays) {
    FramesWorld w;
    frmCapFrame dlg(w.Frames(), nullptr);
    dlg.cmdCapture->click();
    // With the driver gone, the second capture fails. It shows one box and leaves the counter at
    // 1.
    capDriverDisconnect(&w.window);
    dlg.cmdCapture->click();
    EXPECT_EQ(dlg.lblFrames->text(), "1 Frames");
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.boxes.boxes[0].text, "Could not capture frame");
    EXPECT_EQ(w.boxes.boxes[0].title, "Tarnwick");
    EXPECT_EQ(w.boxes.boxes[0].icon, MsgIcon::Information);
}

}  // namespace
}  // namespace tarnwick
