// The system information dialog of the help menu: its title split and the machine facts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>

#include "platform/SysInfoDialog.h"

namespace tarnwick::testing {
namespace {

TEST(SysInfoDialog, TitleBeforeTheHashAndFirstLineAfterIt) {
    SystemFacts facts{"Debian GNU/Linux 12", "linux 6.1.0", "Test CPU", "1 024 МБ"};
    // The title argument holds the window title and the first body line, split at '#'; the third
    // argument is expected as the last line.
    SysInfoDialog dlg(nullptr, "Информация о системе#OS Information:", "\nnotice", QIcon(), facts);
    EXPECT_EQ(dlg.windowTitle(), "Информация о системе");
    QStringList lines = dlg.Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "OS Information:");
    EXPECT_EQ(lines.back(), "\nnotice");
    // Each of the four facts passed in must appear as a whole line of its own.
    for (const QString& fact : {facts.os, facts.kernel, facts.cpu, facts.memory})
        EXPECT_TRUE(lines.contains(fact)) << fact.toStdString();
}

TEST(SysInfoDialog, FactsFromProcTexts) {
    const QString cpuinfo =
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R)  CPU @ 2.20GHz\n"
        "processor\t: 1\nmodel name\t: Intel(R) Xeon(R)  CPU @ 2.20GHz\n";
    // Both processors name the same model, yet it is expected only once, with its double space
    // collapsed to one and the count passed in appended.
    EXPECT_EQ(SystemFacts::CpuFromCpuinfo(cpuinfo, 2),
              "Intel(R) Xeon(R) CPU @ 2.20GHz, логических процессоров: 2");
    // No model name (some ARM kernels): the architecture stands in.
    EXPECT_FALSE(SystemFacts::CpuFromCpuinfo("processor : 0\n", 1).isEmpty());

    const QString meminfo =
        "MemTotal:       24576000 kB\nMemFree:  100 kB\nMemAvailable:   20480000 kB\n";
    QString mem = SystemFacts::MemoryFromMeminfo(meminfo);
    // MemTotal 24576000 kB / 1024 gives 24000 and MemAvailable 20480000 kB gives 20000, both
    // formatted by the system locale, so the grouping separators match.
    EXPECT_TRUE(mem.contains(QLocale::system().toString(24000))) << mem.toStdString();
    EXPECT_TRUE(mem.contains(QLocale::system().toString(20000))) << mem.toStdString();
    // Empty input gives a fixed placeholder text instead of a number.
    EXPECT_EQ(SystemFacts::MemoryFromMeminfo(""), "неизвестно");
    // Query reads the real machine, so only a non-empty OS name can be checked.
    EXPECT_FALSE(SystemFacts::Query().os.isEmpty());
}

}  // namespace
}  // namespace tarnwick::testing
