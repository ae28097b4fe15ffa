// The open and save file dialogs of the capture commands, with and without a video preview
// pane, behind one calling convention: a filter written with "|" separators, option flags
// given as booleans, and in/out parameters for the chosen path, its title and its filter.
//
// The dialogs themselves are a FileDialogs object (Qt file dialogs in the program, a recorder
// in tests) that receives the request as an OPENFILENAME record and fills in the answer.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace tarnwick {

// Dialog option flags.
inline constexpr std::int32_t OFN_READONLY = 0x1;
inline constexpr std::int32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr std::int32_t OFN_HIDEREADONLY = 0x4;
inline constexpr std::int32_t OFN_ENABLEHOOK = 0x20;
inline constexpr std::int32_t OFN_ENABLETEMPLATE = 0x40;
inline constexpr std::int32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr std::int32_t OFN_FILEMUSTEXIST = 0x1000;

enum class FileDialogKind { Open, OpenPreview, Save, SavePreview };

// A dialog's request and, once chosen, its answer. Names and titles are kept whole at any
// length: a cut path would name another file.
struct OPENFILENAME {
    QWidget* hwndOwner = nullptr;   // none: a dialog without owner
    QString lpstrFilter;            // description, NUL, pattern, ..., NUL, NUL
    std::int32_t nFilterIndex = 0;  // 1-based; the chosen filter on return
    QString lpstrFile;              // the initial name; the chosen full path on return
    QString lpstrFileTitle;         // the initial title; the chosen name part on return
    QString lpstrInitialDir;
    QString lpstrTitle;  // empty: the dialog's standard title
    std::int32_t Flags = 0;
    QString lpstrDefExt;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Shows the dialog; true when the user chose a file (then `ofn` holds the answer).
    virtual bool Run(FileDialogKind kind, OPENFILENAME& ofn) = 0;
};

// Qt file dialogs; the preview kinds add a pane with the first frame and the length of the
// selected video. The read-only box does not exist there: OFN_READONLY passes through as given.
class QtFileDialogs : public FileDialogs {
public:
    bool Run(FileDialogKind kind, OPENFILENAME& ofn) override;
};

// Every "|" and ":" of `filter` becomes a NUL, and two NULs end it.
QString ConvertFilter(const QString& filter);

// The n-th (from 1) description and pattern pair of a converted filter as one text:
// description, NUL, pattern. Empty when the filter is a single NUL or has no n-th pair.
QString GetFilterEntry(const QString& filter, std::int32_t n);

// The name part of a path ("MONITOR.AVI"), extension included; empty for a path that names no
// file (empty, ending in "/", ".", "..", or holding a NUL).
QString GetDisplayTitle(const QString& path);

// The open dialogs, and the save dialog with preview (which takes the open dialogs'
// parameters). On a choice: FileName, FileTitle, FilterIndex and Flags as the dialog returns
// them, Filter = GetFilterEntry of the converted filter at that index, ReadOnly true when the
// returned flags hold OFN_READONLY (it is never set false). Otherwise FileName, FileTitle and
// Filter are emptied, Flags 0 and FilterIndex -1. The caller's Flags lose 0x20 and 0x40.
bool ShowOpenDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle, bool FileMustExist,
                    bool MultiSelect, bool& ReadOnly, bool HideReadOnly, QString& Filter,
                    std::int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                    const QString& DefaultExt, QWidget* Owner, std::int32_t& Flags);
bool ShowOpenPreviewDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                           bool FileMustExist, bool MultiSelect, bool& ReadOnly, bool HideReadOnly,
                           QString& Filter, std::int32_t& FilterIndex, const QString& InitDir,
                           const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner,
                           std::int32_t& Flags);
bool ShowSavePreviewDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                           bool FileMustExist, bool MultiSelect, bool& ReadOnly, bool HideReadOnly,
                           QString& Filter, std::int32_t& FilterIndex, const QString& InitDir,
                           const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner,
                           std::int32_t& Flags);
// The save dialog: always without the read-only box; asks before replacing a file when told.
// When not chosen FileName, FileTitle and Filter are emptied, Flags 0 and FilterIndex -1.
bool ShowSaveDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                    bool OverwritePrompt, QString& Filter, std::int32_t& FilterIndex,
                    const QString& InitDir, const QString& DlgTitle, const QString& DefaultExt,
                    QWidget* Owner, std::int32_t& Flags);

}  // namespace tarnwick
