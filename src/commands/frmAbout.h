// The about dialog "О программе". The main window also shows it, with its OK button hidden,
// as the splash window while it loads.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarnwick {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    // The "&OK" button; it closes the dialog.
    QPushButton* cmdOK() const { return cmdOK_; }
    QLabel* lblTitle() const { return lblTitle_; }
    // The program's icon and the one line that says what it does.
    QLabel* lblIcon() const { return lblIcon_; }
    QLabel* lblText() const { return lblText_; }

private:
    QPushButton* cmdOK_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblIcon_ = nullptr;
    QLabel* lblText_ = nullptr;
};

}  // namespace tarnwick
