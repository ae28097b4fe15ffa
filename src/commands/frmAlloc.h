// The Set File Size dialog: how much disk space to reserve for the capture file, at most the
// free space of its file system.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "capture/mVFW.h"
#include "commands/mGetFree.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class frmAlloc : public QDialog {
    Q_OBJECT
public:
    // Runs the opening step: the free space and the start value from the file's length.
    frmAlloc(CapHwnd capwnd, QWidget* owner, FreeBytesQuery freeBytes = StatvfsFreeBytes);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblFreeDisk = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtAlloc = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The size that OK reserves, in bytes (64 bits: 2048 MBytes and more do not wrap); nothing
    // while the box is empty.
    std::optional<std::int64_t> AllocBytes() const;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    void txtAlloc_Change();

    CapHwnd capwnd_;
    FreeBytesQuery freeBytes_;
};

}  // namespace tarnwick
