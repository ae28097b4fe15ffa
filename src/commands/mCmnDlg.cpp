#include "commands/mCmnDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

#include "commands/FileLocations.h"
#include "commands/VideoPreviewPane.h"

namespace tarnwick {

namespace {

const QChar kNul(u'\0');

// The description and pattern pairs of a converted filter.
QList<QPair<QString, QString>> FilterPairs(const QString& converted) {
    QList<QPair<QString, QString>> pairs;
    const QStringList parts = converted.split(kNul);
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;  // the empty string that ends the list
        pairs.append({parts[i], parts[i + 1]});
    }
    return pairs;
}

// A pair as Qt names a filter: "AVI Files (*.avi)" as it stands when the description already
// ends with its patterns, else the description followed by them.
QString QtNameFilter(const QPair<QString, QString>& pair) {
    QString patterns = pair.second;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString suffix = QStringLiteral("(") + patterns + QStringLiteral(")");
    return pair.first.endsWith(suffix) ? pair.first : pair.first + QLatin1Char(' ') + suffix;
}

// Runs the dialog on `ofn`, whose Flags the caller has set, with the rest filled from the
// arguments; hands back what was chosen, or clears it all when the dialog was cancelled.
bool RunFileDialog(FileDialogKind kind, FileDialogs& dialogs, OPENFILENAME& ofn, QString& FileName,
                   QString& FileTitle, QString& Filter, std::int32_t& FilterIndex,
                   const QString& InitDir, const QString& DlgTitle, const QString& DefaultExt,
                   QWidget* Owner, std::int32_t& Flags) {
    ofn.hwndOwner = Owner;
    ofn.lpstrFilter = ConvertFilter(Filter);
    ofn.nFilterIndex = FilterIndex;
    ofn.lpstrFile = FileName;
    ofn.lpstrFileTitle = FileTitle;
    ofn.lpstrInitialDir = InitDir;
    ofn.lpstrTitle = DlgTitle;
    ofn.lpstrDefExt = DefaultExt;
    if (dialogs.Run(kind, ofn)) {
        FileName = ofn.lpstrFile.section(kNul, 0, 0);
        FileTitle = ofn.lpstrFileTitle.section(kNul, 0, 0);
        FilterIndex = ofn.nFilterIndex;
        Flags = ofn.Flags;
        Filter = GetFilterEntry(ofn.lpstrFilter, ofn.nFilterIndex);
        return true;
    }
    FileName.clear();
    FileTitle.clear();
    Filter.clear();
    Flags = 0;
    FilterIndex = -1;
    return false;
}

bool ShowOpenKind(FileDialogKind kind, FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                  bool FileMustExist, bool MultiSelect, bool& ReadOnly, bool HideReadOnly,
                  QString& Filter, std::int32_t& FilterIndex, const QString& InitDir,
                  const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner,
                  std::int32_t& Flags) {
    OPENFILENAME ofn;
    ofn.Flags = (FileMustExist ? OFN_FILEMUSTEXIST : 0) | (MultiSelect ? OFN_ALLOWMULTISELECT : 0) |
                (HideReadOnly ? OFN_HIDEREADONLY : 0) | (ReadOnly ? OFN_READONLY : 0) |
                (Flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));
    if (!RunFileDialog(kind, dialogs, ofn, FileName, FileTitle, Filter, FilterIndex, InitDir,
                       DlgTitle, DefaultExt, Owner, Flags)) {
        return false;
    }
    if (ofn.Flags & OFN_READONLY) ReadOnly = true;
    return true;
}

// Qt's dialog, which on a case-sensitive file system would add the default extension in its
// own spelling: a name typed without extension is first matched against the files of the folder
// whose extension differs only in case ("pal1" opens "pal1.pal" when the extension is "Pal").
class ExtensionFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        if (acceptMode() == QFileDialog::AcceptOpen && !defaultSuffix().isEmpty()) {
            if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                const QString typed = edit->text();
                const QFileInfo info(directory(), typed);
                const QString found =
                    typed.isEmpty() || info.exists()
                        ? QString()
                        : FileWithExtension(info.absolutePath(), info.fileName(), defaultSuffix());
                if (!found.isEmpty()) edit->setText(QFileInfo(found).fileName());
            }
        }
        QFileDialog::accept();
    }
};

}  // namespace

QString ConvertFilter(const QString& filter) {
    QString converted = filter;
    for (QChar& c : converted) {
        if (c == QLatin1Char('|') || c == QLatin1Char(':')) c = kNul;
    }
    return converted + kNul + kNul;
}

QString GetFilterEntry(const QString& filter, std::int32_t n) {
    if (filter == QString(kNul) || n < 1) return {};
    const auto pairs = FilterPairs(filter);
    if (n > pairs.size()) return {};
    const auto& pair = pairs[n - 1];
    return pair.first + kNul + pair.second;
}

QString GetDisplayTitle(const QString& path) {
    if (path.isEmpty() || path.contains(kNul) || path.endsWith(QLatin1Char('/'))) return {};
    const QString name = QFileInfo(path).fileName();
    if (name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return name;
}

bool ShowOpenDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle, bool FileMustExist,
                    bool MultiSelect, bool& ReadOnly, bool HideReadOnly, QString& Filter,
                    std::int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                    const QString& DefaultExt, QWidget* Owner, std::int32_t& Flags) {
    return ShowOpenKind(FileDialogKind::Open, dialogs, FileName, FileTitle, FileMustExist,
                        MultiSelect, ReadOnly, HideReadOnly, Filter, FilterIndex, InitDir, DlgTitle,
                        DefaultExt, Owner, Flags);
}

bool ShowOpenPreviewDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                           bool FileMustExist, bool MultiSelect, bool& ReadOnly, bool HideReadOnly,
                           QString& Filter, std::int32_t& FilterIndex, const QString& InitDir,
                           const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner,
                           std::int32_t& Flags) {
    return ShowOpenKind(FileDialogKind::OpenPreview, dialogs, FileName, FileTitle, FileMustExist,
                        MultiSelect, ReadOnly, HideReadOnly, Filter, FilterIndex, InitDir, DlgTitle,
                        DefaultExt, Owner, Flags);
}

bool ShowSavePreviewDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                           bool FileMustExist, bool MultiSelect, bool& ReadOnly, bool HideReadOnly,
                           QString& Filter, std::int32_t& FilterIndex, const QString& InitDir,
                           const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner,
                           std::int32_t& Flags) {
    return ShowOpenKind(FileDialogKind::SavePreview, dialogs, FileName, FileTitle, FileMustExist,
                        MultiSelect, ReadOnly, HideReadOnly, Filter, FilterIndex, InitDir, DlgTitle,
                        DefaultExt, Owner, Flags);
}

bool ShowSaveDialog(FileDialogs& dialogs, QString& FileName, QString& FileTitle,
                    bool OverwritePrompt, QString& Filter, std::int32_t& FilterIndex,
                    const QString& InitDir, const QString& DlgTitle, const QString& DefaultExt,
                    QWidget* Owner, std::int32_t& Flags) {
    OPENFILENAME ofn;
    ofn.Flags = (OverwritePrompt ? OFN_OVERWRITEPROMPT : 0) | OFN_HIDEREADONLY |
                (Flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));
    return RunFileDialog(FileDialogKind::Save, dialogs, ofn, FileName, FileTitle, Filter,
                         FilterIndex, InitDir, DlgTitle, DefaultExt, Owner, Flags);
}

bool QtFileDialogs::Run(FileDialogKind kind, OPENFILENAME& ofn) {
    const bool save = kind == FileDialogKind::Save || kind == FileDialogKind::SavePreview;
    const bool preview = kind == FileDialogKind::OpenPreview || kind == FileDialogKind::SavePreview;
    ExtensionFileDialog dlg(ofn.hwndOwner);
    dlg.setObjectName(QStringLiteral("fileDialog"));
    // Qt's own dialog everywhere: the preview pane goes into its layout.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!ofn.lpstrTitle.isEmpty()) {
        dlg.setWindowTitle(ofn.lpstrTitle);
    } else {
        dlg.setWindowTitle(save ? QCoreApplication::translate("tarnwick::mCmnDlg", "Сохранить как")
                                : QCoreApplication::translate("tarnwick::mCmnDlg", "Открыть"));
    }
    if (ofn.Flags & OFN_ALLOWMULTISELECT) {
        dlg.setFileMode(QFileDialog::ExistingFiles);
    } else if (ofn.Flags & OFN_FILEMUSTEXIST) {
        dlg.setFileMode(QFileDialog::ExistingFile);
    } else {
        dlg.setFileMode(QFileDialog::AnyFile);
    }
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(ofn.Flags & OFN_OVERWRITEPROMPT));

    const auto pairs = FilterPairs(ofn.lpstrFilter);
    QStringList names;
    for (const auto& pair : pairs) names.append(QtNameFilter(pair));
    if (!names.isEmpty()) {
        dlg.setNameFilters(names);
        const int index = std::clamp(ofn.nFilterIndex, 1, static_cast<int>(names.size()));
        dlg.selectNameFilter(names[index - 1]);
    }
    if (!ofn.lpstrDefExt.isEmpty()) dlg.setDefaultSuffix(ofn.lpstrDefExt);
    // Never in a pseudo file system: listing one may hang on a file that never ends.
    // Without a folder of its own it starts in the working folder, as Qt's dialog would.
    dlg.setDirectory(DialogStartFolder(ofn.lpstrInitialDir.isEmpty() ? QDir::currentPath()
                                                                     : ofn.lpstrInitialDir));
    QString initial = ofn.lpstrFile.section(kNul, 0, 0);
    // A full path would take the dialog to its folder: there only its name is kept.
    if (!initial.isEmpty() && IsOnPseudoFileSystem(QFileInfo(initial).absolutePath())) {
        initial = QFileInfo(initial).fileName();
    }
    if (!initial.isEmpty()) dlg.selectFile(initial);

    if (preview) {
        auto* pane = new VideoPreviewPane(&dlg);
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
        }
        QObject::connect(&dlg, &QFileDialog::currentChanged, pane, &VideoPreviewPane::showFile);
        // A name typed or put in the name box (the view reports only what is clicked in it).
        if (auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            QObject::connect(
                edit, &QLineEdit::textChanged, pane, [&dlg, pane](const QString& text) {
                    pane->showFile(text.isEmpty() ? QString()
                                                  : dlg.directory().absoluteFilePath(text));
                });
        }
        // The file the dialog opens on, before anything is clicked.
        if (!initial.isEmpty()) pane->showFile(dlg.directory().absoluteFilePath(initial));
    }

    if (dlg.exec() != QDialog::Accepted) return false;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return false;
    ofn.lpstrFile = files.first();
    ofn.lpstrFileTitle = QFileInfo(files.first()).fileName();
    const qsizetype chosen = names.indexOf(dlg.selectedNameFilter());
    ofn.nFilterIndex = chosen >= 0 ? static_cast<std::int32_t>(chosen + 1) : ofn.nFilterIndex;
    return true;
}

}  // namespace tarnwick
