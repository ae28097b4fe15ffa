// Shared pieces of the command tests: a file dialog stand-in that records each request and
// answers as told, and a capture window without a driver over a temporary folder.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "commands/mCmnDlg.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"
#include "support/RecordingMessageBoxes.h"
#include "support/WhenShown.h"

namespace tarnwick::testing {

class RecordingFileDialogs : public FileDialogs {
public:
    struct Call {
        FileDialogKind kind;
        OPENFILENAME ofn;
    };
    // The answer: the chosen path (nothing: cancelled), its filter index and extra flags.
    std::optional<QString> choose;
    std::int32_t chooseIndex = 1;
    std::int32_t addFlags = 0;

    bool Run(FileDialogKind kind, OPENFILENAME& ofn) override {
        calls.push_back({kind, ofn});
        if (!choose) return false;
        ofn.lpstrFile = *choose;
        ofn.lpstrFileTitle = choose->section(QLatin1Char('/'), -1);
        ofn.nFilterIndex = chooseIndex;
        ofn.Flags |= addFlags;
        return true;
    }
    std::vector<Call> calls;
};

// A capture window with no driver; its capture file is the file `name` in a temporary folder.
struct CaptureWorld {
    QTemporaryDir dir;
    CaptureService service{nullptr, nullptr, {}};
    CaptureWindow window{service, nullptr};
    std::vector<std::pair<int, QString>> errors;

    explicit CaptureWorld(const QString& name = QStringLiteral("MONITOR.AVI")) {
        window.setCaptureFile(Path(name).toStdString());
        window.setErrorCallback([this](CaptureWindow*, int id, const QString& text) {
            errors.emplace_back(id, text);
            return 1;
        });
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString CaptureFile() const { return QString::fromStdString(window.captureFile()); }
};

// A capture window connected to the built-in test camera (at a small size), with preview off;
// its capture file is CAPTURE.AVI in a temporary folder. Questions of the capture service go to
// `serviceBoxes`, which answers OK.
struct CameraWorld {
    QTemporaryDir dir;
    RecordingMessageBoxes serviceBoxes;
    CaptureService service{
        nullptr,
        &serviceBoxes,
        {DriverEntry{TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
                     [] { return std::make_unique<TestCameraDriver>(nullptr); }}}};
    QWidget parent;
    CaptureWindow window{service, &parent};
    DibFormat format{160, 120, 24};
    std::vector<std::pair<int, QString>> errors;

    CameraWorld() {
        window.setErrorCallback([this](CaptureWindow*, int id, const QString& text) {
            errors.emplace_back(id, text);
            return 1;
        });
        if (!window.driverConnect(0)) ADD_FAILURE() << "the test camera does not connect";
        window.setVideoFormat(format.header());
        window.setPreview(false);
        window.setCaptureFile(Path(QStringLiteral("CAPTURE.AVI")).toStdString());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString CaptureFile() const { return QString::fromStdString(window.captureFile()); }
};

}  // namespace tarnwick::testing
