// The parameters dialog in the language the environment chooses, with the number rules of the
// locale whatever the language. Qt reads the locale once per process, so each environment runs
// in a child of this test program that builds the dialog and prints what it shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cstdio>

#include "language/Language.h"
#include "platform/MemorySettingsStore.h"
#include "settings/MotionParsControls.h"
#include "settings/MotionSettings.h"
#include "settings/frmMotionPars.h"
#include "support/LocaleChild.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

// The parent sets this variable in the child's environment; without it, the child test below skips
// itself during an ordinary run.
const char* const kChildVariable = "TARNWICK_MOTION_PARS_LANGUAGE_CHILD";

// Newlines are written as a literal backslash-n so each field stays on one "child:name=value"
// line, which the parent matches whole.
void PrintField(const char* name, QString value) {
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::printf("child:%s=%s\n", name, value.toUtf8().constData());
}

// The child: the dialog under this process's environment. "0,5" is typed as the gamma (taken
// only where the locale writes a decimal comma), then every way of reacting is unticked.
TEST(MotionParsLanguageChild, PrintsWhatTheDialogShows) {
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "runs only as the child of "
                        "MotionParsLanguage.TextsFollowTheEnvironmentAndNumbersTheLocale";
    // The texts follow the language the environment selects, while number parsing uses
    // QLocale::system() in the context below, so the two can differ.
    language::Translations texts(language::ChooseFromEnvironment().language);
    MemorySettingsStore store;
    store.SaveSetting(kAppTitle, kMotionSection, QStringLiteral("VerifyMore"), QStringLiteral("0"));
    testing::RecordingMessageBoxes boxes;
    bool compressionOpened = false;
    MotionParsContext ctx{store, boxes, QLocale::system(), 160, 120, 320, compressionOpened, {}, {},
                          {},    {}};
    frmMotionPars dlg(ctx, nullptr);
    dlg.Form_Load();
    PrintField("title", dlg.windowTitle());
    PrintField("caption", dlg.Label(QStringLiteral("Label5"))->text());

    // "0,5" is accepted only under a decimal-comma locale; otherwise ValuesAreValid fails and the
    // first recorded box text is printed after "refused: ".
    dlg.TextBox(QStringLiteral("tVideoGamma"))->setText(QStringLiteral("0,5"));
    const bool gammaTaken = dlg.ValuesAreValid();
    PrintField("gamma", gammaTaken ? dlg.TextBox(QStringLiteral("tVideoGamma"))->text()
                                   : QStringLiteral("refused: ") + boxes.boxes.at(0).text);

    // Gamma is reset to a valid "1" so that this second validation can fail only because every
    // reaction check box is cleared.
    dlg.TextBox(QStringLiteral("tVideoGamma"))->setText(QStringLiteral("1"));
    for (std::string_view name : kReactionCheckBoxes)
        dlg.CheckBox(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())))
            ->setChecked(false);
    // Clearing the earlier boxes makes back() the message from this validation, or empty if none
    // was shown.
    boxes.boxes.clear();
    EXPECT_FALSE(dlg.ValuesAreValid());
    PrintField("message", boxes.boxes.empty() ? QString() : boxes.boxes.back().text);
    PrintField("messageTitle", boxes.boxes.empty() ? QString() : boxes.boxes.back().title);
}

// The exact values the child is expected to print for one environment, one field per printed line.
struct Shown {
    const char* title;
    const char* caption;
    const char* gamma;
    const char* message;
    const char* messageTitle;
};

const Shown kRussian{"Параметры датчика движения, звукового сигнала и записи активностей",
                     "Гамма коэффициент видеосигнала", "0,5",
                     "Должен быть выбран хотя бы один способ реагирования", "Проверка параметров"};
// Under LANG=C the texts stay Russian, but the locale writes a decimal point, so "0,5" is refused
// with the Russian range message.
const Shown kRussianPointLocale{
    kRussian.title, kRussian.caption,
    "refused: Гамма видеосигнала: от 0,1 до 10; 1- если гамма не учитывать; точка или запятая "
    "определяется настройками Windows",
    kRussian.message, kRussian.messageTitle};
const Shown kEnglish{"Motion detector, sound alarm and activity recording settings",
                     "Video signal gamma",
                     "refused: Video signal gamma: from 0.1 to 10; 1 - to ignore the gamma; "
                     "decimal point or comma as the system's regional settings say",
                     "At least one way of reacting must be chosen", "Parameter check"};
// A Russian locale with TARNWICK_LANGUAGE=en gives English texts while keeping the comma, so "0,5"
// is taken.
const Shown kEnglishCommaLocale{kEnglish.title, kEnglish.caption, "0,5", kEnglish.message,
                                kEnglish.messageTitle};

struct EnvRow {
    QStringList set;  // NAME=VALUE
    Shown expected;
};

TEST(MotionParsLanguage, TextsFollowTheEnvironmentAndNumbersTheLocale) {
    // Each row runs in a separate child process because Qt reads the locale only once per process.
    const EnvRow rows[] = {
        {{"LANG=en_US.UTF-8"}, kEnglish},
        {{"LANG=ru_RU.UTF-8"}, kRussian},
        {{"LANG=C"}, kRussianPointLocale},
        {{"LANG=ru_RU.UTF-8", "TARNWICK_LANGUAGE=en"}, kEnglishCommaLocale},
    };
    for (const EnvRow& row : rows) {
        SCOPED_TRACE(row.set.join(' ').toStdString());
        // The child reruns this program with the row's variables and the child variable set,
        // filtered to the MotionParsLanguageChild suite.
        const testing::LocaleChildRun child =
            testing::RunUnderLocale(row.set, QString::fromLatin1(kChildVariable),
                                    QStringLiteral("MotionParsLanguageChild.*"));
        // finished is false when the child did not run to its end; error then says why.
        ASSERT_TRUE(child.finished) << child.error.toStdString();
        EXPECT_EQ(child.exitCode, 0) << child.out.toStdString();
        const QString& out = child.out;
        const std::pair<const char*, const char*> fields[] = {
            {"title", row.expected.title},
            {"caption", row.expected.caption},
            {"gamma", row.expected.gamma},
            {"message", row.expected.message},
            {"messageTitle", row.expected.messageTitle},
        };
        for (const auto& [name, value] : fields) {
            // The trailing newline is part of the match, so an expected value that is only a
            // prefix of the printed one does not pass.
            const QString line = QStringLiteral("child:%1=%2\n")
                                     .arg(QString::fromLatin1(name), QString::fromUtf8(value));
            EXPECT_TRUE(out.contains(line)) << "expected " << line.toStdString() << "in\n"
                                            << out.toStdString();
        }
    }
}

}  // namespace
}  // namespace tarnwick
