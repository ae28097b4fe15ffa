// The system information dialog of the help menu: its title split and the machine facts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>

#include "commands/frmAbout.h"
#include "platform/SysInfoDialog.h"

namespace tarnwick::testing {
namespace {

TEST(SysInfoDialog, TitleBeforeTheHashAndFirstLineAfterIt) {
    SystemFacts facts{"Debian GNU/Linux 12", "linux 6.1.0", "Test CPU", "1 024 МБ"};
    SysInfoDialog dlg(nullptr, "Информация о системе#OS Information:", "\nnotice", QIcon(), facts);
    EXPECT_EQ(dlg.windowTitle(), "Информация о системе");
    QStringList lines = dlg.Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "OS Information:");
    EXPECT_EQ(lines.back(), "\nnotice");
    for (const QString& fact : {facts.os, facts.kernel, facts.cpu, facts.memory})
        EXPECT_TRUE(lines.contains(fact)) << fact.toStdString();
}

TEST(SysInfoDialog, AboutAndSystemBoxesKeepTheSizeOfTheirContents) {
    SysInfoDialog info(nullptr, "Информация о системе#OS Information:", "\nnotice", QIcon(),
                       SystemFacts{"os", "kernel", "cpu", "1 ГБ"});
    frmAbout about;
    for (QDialog* dlg : {static_cast<QDialog*>(&info), static_cast<QDialog*>(&about)}) {
        dlg->show();
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize()) << dlg->windowTitle().toStdString();
        EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        dlg->hide();
    }
}

TEST(SysInfoDialog, FactsFromProcTexts) {
    const QString cpuinfo =
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R)  CPU @ 2.20GHz\n"
        "processor\t: 1\nmodel name\t: Intel(R) Xeon(R)  CPU @ 2.20GHz\n";
    EXPECT_EQ(SystemFacts::CpuFromCpuinfo(cpuinfo, 2),
              "Intel(R) Xeon(R) CPU @ 2.20GHz, логических процессоров: 2");
    // No model name (some ARM kernels): the architecture stands in.
    EXPECT_FALSE(SystemFacts::CpuFromCpuinfo("processor : 0\n", 1).isEmpty());

    // Sizes that no reader can take for a thousand times less: one decimal in gigabytes with the
    // locale's separator, no group separators, whole megabytes below a gigabyte.
    const struct {
        const char* locale;
        const char* meminfo;
        const char* shown;
    } memory[] = {
        {"ru_RU", "MemTotal: 25275596 kB\nMemAvailable: 20480000 kB\n",
         "24,1 ГБ, доступно 19,5 ГБ"},
        {"C", "MemTotal: 25275596 kB\nMemAvailable: 20480000 kB\n", "24.1 ГБ, доступно 19.5 ГБ"},
        {"en_US", "MemTotal: 1099511627 kB\n", "1048.6 ГБ"},
        {"C", "MemTotal: 524288 kB\nMemAvailable: 1048576 kB\n", "512 МБ, доступно 1.0 ГБ"},
        {"C", "MemFree: 100 kB\n", "неизвестно"},
    };
    for (const auto& c : memory) {
        EXPECT_EQ(SystemFacts::MemoryFromMeminfo(c.meminfo, QLocale(c.locale)),
                  QString::fromUtf8(c.shown))
            << c.locale << " " << c.meminfo;
    }
    EXPECT_FALSE(SystemFacts::Query().os.isEmpty());
}

}  // namespace
}  // namespace tarnwick::testing
