/*
 * Gathers a few facts about the machine and shows them in a fixed-size about dialog. Query() reads
 * /proc/cpuinfo and /proc/meminfo once and hands the texts to pure parsers, so those can be fed
 * any text. The constructor lays out an icon beside an optional first line, four name/value rows
 * and an optional closing line. It records each text label in labels_ in that order, which is the
 * order Lines() returns. ShellAboutA gathers the facts, runs the dialog modally and returns 1.
 */
#include "platform/SysInfoDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

QString ReadProcText(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty text, and the parsers answer that with their
    // fallbacks.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    return QString::fromUtf8(f.readAll());
}

// "MemTotal:  16318484 kB" -> kibibytes, or -1.
qint64 MeminfoKiB(const QString& meminfo, const QString& key) {
    // The key is escaped so it matches literally, and the multiline option anchors ^ at the start
    // of each line. Only the first matching line counts, and a line whose unit is not kB does not
    // match.
    QRegularExpression re(
        QStringLiteral("^%1:\\s*(\\d+)\\s*kB").arg(QRegularExpression::escape(key)),
        QRegularExpression::MultilineOption);
    auto m = re.match(meminfo);
    if (!m.hasMatch()) return -1;
    return m.captured(1).toLongLong();
}

// A memory size that cannot be misread: gigabytes with one decimal under the locale's decimal
// separator ("23,4 ГБ", "23.4 ГБ"), and whole megabytes below one gigabyte ("512 МБ"). No group
// separators: "24,105 МБ" reads as 24 megabytes to a reader whose decimal separator is a comma.
QString MemorySize(qint64 kib, const QLocale& locale) {
    // 1024 * 1024 KiB is one gibibyte: 16318484 KiB / 1048576 is 15.56, shown as 15.6 with the
    // locale's decimal separator.
    if (kib >= 1024 * 1024) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return QCoreApplication::translate("tarnwick::SysInfoDialog", "%1 ГБ")
            .arg(plain.toString(static_cast<double>(kib) / (1024 * 1024), 'f', 1));
    }
    // Adding 512 rounds to the nearest mebibyte: 524800 KiB is 512.5 MiB, and (524800 + 512) /
    // 1024 gives 513.
    return QCoreApplication::translate("tarnwick::SysInfoDialog", "%1 МБ").arg((kib + 512) / 1024);
}

}  // namespace

QString SystemFacts::CpuFromCpuinfo(const QString& cpuinfo, int logicalProcessors) {
    QRegularExpression re(QStringLiteral("^model name\\s*:\\s*(.+)$"),
                          QRegularExpression::MultilineOption);
    // Only the first "model name" line is used; simplified() trims it and collapses runs of blanks
    // inside it.
    auto m = re.match(cpuinfo);
    // Without such a line, as in an empty text, the processor architecture's name stands in.
    QString model = m.hasMatch() ? m.captured(1).simplified() : QSysInfo::currentCpuArchitecture();
    // A count of 0 or less is left out of the text.
    if (logicalProcessors > 0)
        model +=
            QCoreApplication::translate("tarnwick::SysInfoDialog", ", логических процессоров: %1")
                .arg(logicalProcessors);
    return model;
}

QString SystemFacts::MemoryFromMeminfo(const QString& meminfo, const QLocale& locale) {
    qint64 total = MeminfoKiB(meminfo, QStringLiteral("MemTotal"));
    // Without MemTotal the unknown text is returned, and MemAvailable is not looked up.
    if (total < 0) return QCoreApplication::translate("tarnwick::SysInfoDialog", "неизвестно");
    QString text = MemorySize(total, locale);
    qint64 avail = MeminfoKiB(meminfo, QStringLiteral("MemAvailable"));
    // The available amount is appended only when MemAvailable is present.
    if (avail >= 0)
        text += QCoreApplication::translate("tarnwick::SysInfoDialog", ", доступно %1")
                    .arg(MemorySize(avail, locale));
    return text;
}

SystemFacts SystemFacts::Query() {
    SystemFacts f;
    f.os = QSysInfo::prettyProductName();
    f.kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    f.cpu =
        CpuFromCpuinfo(ReadProcText(QStringLiteral("/proc/cpuinfo")), QThread::idealThreadCount());
    // The system locale decides the decimal separator of the memory sizes.
    f.memory = MemoryFromMeminfo(ReadProcText(QStringLiteral("/proc/meminfo")), QLocale::system());
    return f;
}

SysInfoDialog::SysInfoDialog(QWidget* owner, const QString& titleText, const QString& otherText,
                             const QIcon& icon, const SystemFacts& facts)
    : QDialog(owner) {
    // The help and maximise buttons are dropped; together with the fixed-size hint and
    // SetFixedSize below, the box cannot be resized.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Sized by its contents: nothing to gain from a larger or maximised box.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    // Only the first "#" splits: "About#Version 2#x" gives the title "About" and the first line
    // "Version 2#x". A trailing "#" gives an empty first line, which is not shown.
    int hash = titleText.indexOf(QLatin1Char('#'));
    QString title = hash < 0 ? titleText : titleText.left(hash);
    QString firstLine = hash < 0 ? QString() : titleText.mid(hash + 1);
    setWindowTitle(title);

    auto* iconLabel = new QLabel(this);
    // A null icon is replaced by the style's computer icon; either one is drawn at 48 by 48.
    QIcon shown = icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : icon;
    iconLabel->setPixmap(shown.pixmap(48, 48));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* text = new QVBoxLayout;
    // Each line becomes a selectable label that is appended to labels_ when it is added to the
    // layout, so labels_ follows the visual order.
    auto addLine = [&](const QString& line) {
        auto* l = new QLabel(line, this);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels_.append(l);
        text->addWidget(l);
    };
    if (!firstLine.isEmpty()) addLine(firstLine);
    auto* grid = new QGridLayout;
    const std::pair<QString, QString> rows[] = {
        {tr("Система:"), facts.os},
        {tr("Ядро:"), facts.kernel},
        {tr("Процессор:"), facts.cpu},
        {tr("Память:"), facts.memory},
    };
    int r = 0;
    // Each row records its name and then its value, so Lines() interleaves them: the first line,
    // then name, value, name, value, and finally the closing line.
    for (const auto& [name, value] : rows) {
        auto* n = new QLabel(name, this);
        auto* v = new QLabel(value, this);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels_.append(n);
        labels_.append(v);
        // Names are top-aligned so that a value wrapping over several lines stays level with its
        // name.
        grid->addWidget(n, r, 0, Qt::AlignTop);
        grid->addWidget(v, r, 1);
        ++r;
    }
    text->addLayout(grid);
    if (!otherText.isEmpty()) addLine(otherText);

    auto* ok = new QPushButton(tr("OK"), this);
    // Being the default button, OK takes the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The icon label is not in labels_, so only texts are returned.
QStringList SysInfoDialog::Lines() const {
    QStringList out;
    for (QLabel* l : labels_) out << l->text();
    return out;
}

int ShellAboutA(QWidget* owner, const QString& titleText, const QString& otherText,
                const QIcon& icon) {
    // The facts are gathered each time the box opens, so every call shows the current available
    // memory.
    SysInfoDialog dlg(owner, titleText, otherText, icon, SystemFacts::Query());
    // The dialog's result is not used; the function returns 1 however the dialog is closed.
    dlg.exec();
    return 1;
}

}  // namespace tarnwick
