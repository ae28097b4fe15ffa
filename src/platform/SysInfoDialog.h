// The system about box: a dialog that names the operating system, kernel, processor and memory.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QLocale>
#include <QString>
#include <QStringList>

class QLabel;

namespace tarnwick {

// What the box shows about the machine, read once when the box opens.
struct SystemFacts {
    QString os;      // e.g. "Debian GNU/Linux 12 (bookworm)"
    QString kernel;  // e.g. "Linux 6.1.0-18-amd64"
    QString cpu;     // model name and the number of logical processors
    QString memory;  // total and available physical memory, e.g. "23,4 ГБ, доступно 19,5 ГБ"

    static SystemFacts Query();
    // Pure parsers of /proc texts, for tests.
    static QString CpuFromCpuinfo(const QString& cpuinfo, int logicalProcessors);
    static QString MemoryFromMeminfo(const QString& meminfo, const QLocale& locale);
};

class SysInfoDialog : public QDialog {
    Q_OBJECT
public:
    // titleText: the part before the first "#" is the window title, the rest the first line.
    SysInfoDialog(QWidget* owner, const QString& titleText, const QString& otherText,
                  const QIcon& icon, const SystemFacts& facts);

    // Every text line shown, top to bottom.
    QStringList Lines() const;

private:
    QList<QLabel*> labels_;
};

// Shows the system about box modally, owned by `owner`. Returns 1.
int ShellAboutA(QWidget* owner, const QString& titleText, const QString& otherText,
                const QIcon& icon);

}  // namespace tarnwick
