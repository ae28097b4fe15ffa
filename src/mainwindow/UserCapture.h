// A capture the user started from the menus, from its start to its end. Meanwhile only the
// capture's own abort keys and buttons act: every other key of the program is swallowed, so
// that no command opens a window over the running capture. What the capture window's error
// callback reports meanwhile is gathered and told once afterwards, in one message box titled by
// the weightiest error's source, saying what failed and what was kept.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "capture/mVFW.h"

namespace tarnwick {

class MessageBoxes;

// The title of a capture error's box: the part of the capture that failed, by error number.
QString CaptureErrorSource(int id);

// What a capture left behind, for the report's last line.
struct CaptureOutcome {
    QString file;              // the capture file
    bool began = false;        // the sequence opened its file and began to record
    std::uint32_t frames = 0;  // frames recorded (when it began)
    std::uint32_t elapsedMs = 0;
    bool fileExisted = false;    // the file was there before the capture
    bool fileUntouched = false;  // the file is as it was before
};

// The box's text: each error once, in the order they came, then what was kept.
QString CaptureFailureText(const QStringList& errors, const CaptureOutcome& outcome);

class UserCapture : public QObject {
public:
    // Notes the capture file as it stands and starts swallowing keys while `capwnd` captures.
    explicit UserCapture(CapHwnd capwnd);
    ~UserCapture() override;
    UserCapture(const UserCapture&) = delete;
    UserCapture& operator=(const UserCapture&) = delete;

    // The capture window's callbacks, while the capture runs.
    void Error(int id, const QString& text);
    void Status(int id);

    // After the end: one box when anything failed; nothing otherwise.
    void Tell(MessageBoxes& messages);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FileState {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileState&) const = default;
    };
    static FileState StateOf(const QString& path);

    QPointer<CaptureWindow> capwnd_;
    QString file_;
    FileState before_;
    QStringList errors_;
    // The error that names the box: the weightiest that came.
    int titleId_ = 0;
    bool began_ = false;
};

}  // namespace tarnwick
