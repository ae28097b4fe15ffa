/*
 * Collects what goes wrong during a capture the user started and tells it in one message box once
 * the capture has ended. The constructor notes the capture file's state and installs an
 * application-wide event filter. While the capture runs, the frame window forwards the capture
 * window's error and status callbacks to Error and Status, and eventFilter swallows keys. Tell,
 * called after the end, compares the file with its noted state, reads frame counts from the
 * capture status, and shows the ranked title and the deduplicated text. The destructor removes the
 * filter.
 */
#include "mainwindow/UserCapture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <array>

#include "platform/MessageBoxes.h"
#include "platform/capture/CaptureRecords.h"

namespace tarnwick {

namespace {

// Pairs an error number with its untranslated source. QT_TRANSLATE_NOOP only marks the text, so
// the lookups below must use the same context string.
struct ErrorSource {
    int id;
    const char* source;
};

// In the order in which they name a capture's failure: what kept the file from being written
// comes before what only made it poorer (no sound, dropped frames).
constexpr std::array<ErrorSource, 10> kErrorSources{{
    {IDS_CAP_CANTOPEN, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Видеофайл")},
    {IDS_CAP_FILE_WRITE_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Видеофайл")},
    {IDS_CAP_COMPRESSOR_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Сжатие видео")},
    {IDS_CAP_VIDEO_OPEN_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Видео источник")},
    {IDS_CAP_SOURCE_LOST, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Видео источник")},
    {IDS_CAP_NO_FRAME_CAP_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Видео источник")},
    {IDS_CAP_WAVE_OPEN_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Звук")},
    {IDS_CAP_RECORDING_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Запись")},
    {IDS_CAP_CALLBACK_ERROR, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Запись")},
    {IDS_CAP_DRIVER_MESSAGE, QT_TRANSLATE_NOOP("tarnwick::UserCapture", "Видеобиблиотека")},
}};

// A lower index is a weightier error. Unknown ids get size(), so every listed id outranks them;
// for example, IDS_CAP_FILE_WRITE_ERROR (1) beats IDS_CAP_WAVE_OPEN_ERROR (6).
std::size_t Rank(int id) {
    for (std::size_t i = 0; i < kErrorSources.size(); ++i) {
        if (kErrorSources[i].id == id) return i;
    }
    return kErrorSources.size();
}

}  // namespace

// An unlisted id falls back to the same source the recording errors use.
QString CaptureErrorSource(int id) {
    for (const ErrorSource& e : kErrorSources) {
        if (e.id == id) return QCoreApplication::translate("tarnwick::UserCapture", e.source);
    }
    return QCoreApplication::translate("tarnwick::UserCapture", "Запись");
}

QString CaptureFailureText(const QStringList& errors, const CaptureOutcome& outcome) {
    QStringList lines;
    // Keeps the first occurrence of each text in arrival order.
    for (const QString& e : errors) {
        if (!lines.contains(e)) lines.push_back(e);
    }
    QString kept;
    // A begun capture with frames is reported with one decimal of seconds, so 12345 ms shows as
    // 12.3. Without a file name nothing was written. An existing file whose state is unchanged was
    // left as it was.
    if (outcome.began && outcome.frames > 0) {
        kept = QCoreApplication::translate("tarnwick::UserCapture",
                                           "Сохранено в %1: кадров %2, секунд %3.")
                   .arg(outcome.file, QString::number(outcome.frames),
                        QString::number(outcome.elapsedMs / 1000.0, 'f', 1));
    } else if (outcome.file.isEmpty()) {
        kept = QCoreApplication::translate("tarnwick::UserCapture", "Ничего не записано.");
    } else if (!outcome.began && outcome.fileExisted && outcome.fileUntouched) {
        kept = QCoreApplication::translate("tarnwick::UserCapture",
                                           "Ничего не записано; файл %1 остался как был.")
                   .arg(outcome.file);
    } else {
        kept = QCoreApplication::translate("tarnwick::UserCapture", "В файл %1 ничего не записано.")
                   .arg(outcome.file);
    }
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + kept;
}

UserCapture::UserCapture(CapHwnd capwnd) : capwnd_(capwnd) {
    // If the query fails, file_ stays empty, and StateOf then yields the default state.
    char name[kCapFilePathSize] = {};
    if (capFileGetCaptureFile(capwnd, name, sizeof name)) file_ = QString::fromUtf8(name);
    before_ = StateOf(file_);
    // Installed before the capture window's own filter, which so comes first with its abort keys.
    qApp->installEventFilter(this);
}

UserCapture::~UserCapture() {
    qApp->removeEventFilter(this);
}

// An empty path and a missing file give the same default state, so a file created during the
// capture and then removed still compares as untouched.
UserCapture::FileState UserCapture::StateOf(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return {true, info.size(), info.lastModified()};
}

void UserCapture::Error(int id, const QString& text) {
    // The first error always names the box. A later one replaces it only when it is strictly
    // weightier, so ties keep the earlier error.
    if (errors_.isEmpty() || Rank(id) < Rank(titleId_)) titleId_ = id;
    errors_.push_back(text);
}

void UserCapture::Status(int id) {
    if (id == IDS_CAP_BEGIN) began_ = true;
}

void UserCapture::Tell(MessageBoxes& messages) {
    if (errors_.isEmpty()) return;
    CaptureOutcome outcome;
    outcome.file = file_;
    outcome.began = began_;
    CAPSTATUS status{};
    // If capGetStatus fails, frames stays 0, and the report falls to the nothing-written cases.
    if (began_ && capGetStatus(capwnd_.data(), &status, sizeof status)) {
        outcome.frames = status.dwCurrentVideoFrame;
        outcome.elapsedMs = status.dwCurrentTimeElapsedMS;
    }
    outcome.fileExisted = before_.exists;
    outcome.fileUntouched = StateOf(file_) == before_;
    messages.show(CaptureFailureText(errors_, outcome), CaptureErrorSource(titleId_),
                  MsgIcon::Warning, MsgButtons::Ok);
    // titleId_ is not reset, but the next Error finds errors_ empty and overwrites it.
    errors_.clear();
}

bool UserCapture::eventFilter(QObject* watched, QEvent* event) {
    // Before the sequence begins (its confirmation) and after it, keys act as always.
    if (capwnd_.isNull() || !capwnd_->isCapturing()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken by "the focus widget": no shortcut of the program fires.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            // Returning true stops these events from reaching any widget.
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace tarnwick
