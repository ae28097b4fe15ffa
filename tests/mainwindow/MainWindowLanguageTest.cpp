// The main window in the user's language: its menus and its message boxes are Russian as written
// under a Russian or C locale, English under any other, and TARNWICK_LANGUAGE overrides the
// locale. Qt reads the locale once per process, so each row runs in a child of this test program
// started with that environment; the child reports what it shows.
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>

#include "commands/mCmnDlg.h"
#include "language/Language.h"
#include "mainwindow/frmMainTestSupport.h"
#include "support/LocaleChild.h"

namespace tarnwick {
namespace {

using testing::FakeEntry;
using testing::MainWindowTest;

// A file dialog that always chooses one path.
class ChoosingFileDialogs : public FileDialogs {
public:
    explicit ChoosingFileDialogs(QString path) : path_(std::move(path)) {}
    bool Run(FileDialogKind, OPENFILENAME& ofn) override {
        ofn.lpstrFile = path_;
        ofn.lpstrFileTitle = path_.section(QLatin1Char('/'), -1);
        ofn.nFilterIndex = 1;
        return true;
    }

private:
    QString path_;
};

// A menu's entries as one line: the captions with their shortcuts, separators left out.
QString Entries(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions) {
        if (a->isSeparator()) continue;
        const QString keys = a->shortcut().toString(QKeySequence::PortableText);
        out << (keys.isEmpty() ? a->text() : a->text() + QLatin1Char('\t') + keys);
    }
    return out.join(QLatin1Char('|'));
}

void Report(const char* what, QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::printf("%s=%s\n", what, text.toUtf8().constData());
}

// The child: the language its environment chooses, the main window over its injected world,
// and one box that a command raises.
TEST_F(MainWindowTest, LanguageChildReportsItsTexts) {
    if (qEnvironmentVariableIsEmpty("TARNWICK_MAINWINDOW_LANGUAGE_CHILD"))
        GTEST_SKIP() << "runs only as the child of MainWindowLanguage.FollowsTheEnvironment";
    const language::Translations texts(language::ChooseFromEnvironment().language);
    Make({FakeEntry("Cam", 320, 240)});
    Report("menubar", Entries(form->menuBar()->actions()));
    Report("file", Entries(form->Menu("mnuFile")->actions()));
    Report("detector", Entries(form->Menu("mnuMotion")->actions()));
    // A capture file in a system folder is refused with the reason.
    form->fileDialogs = std::make_unique<ChoosingFileDialogs>(QStringLiteral("/proc/x.avi"));
    form->Action("mnuSetCapFile")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    Report("box", boxes.boxes[0].text);
    Report("title", boxes.boxes[0].title);
    std::fflush(stdout);
}

struct Shown {
    const char* menubar;
    const char* file;
    const char* detector;
    const char* box;
    const char* title;
};

const Shown kRussian{
    "&Файл|&Редактировать|&Настройки|&Датчик|&Запись|&Помощь",
    "&Загрузить Палитру ...|&Выбрать Видеофайл ...|Зарезервировать свободное &место|"
    "&Сохранить записанный Видеофайл как ...|Сохранить &Палитру ...|Сохранить один &Кадр ...|"
    "Журнал активности...\tCtrl+J|В&ыход",
    "&Датчик движения                ENTER/ESC|Показать &Окна датчика      ESC|"
    "&Яркость/контрастность",
    "Could not set new capture file: x.avi\\n/proc — системная папка, видеофайлов в ней не "
    "бывает.",
    "Tarnwick"};

const Shown kEnglish{
    "&File|&Edit|&Options|&Detector|&Capture|&Help",
    "&Load Palette ...|Set &Capture File ...|Allocate File &Space|Save Captured Video &As ...|"
    "Save &Palette ...|Save Single &Frame ...|Activity &Journal...\tCtrl+J|E&xit",
    "&Motion Detector                ENTER/ESC|Show Detector &Windows   ESC|"
    "&Brightness/Contrast",
    "Could not set new capture file: x.avi\\n/proc is a system folder that holds no video files.",
    "Tarnwick"};

TEST(MainWindowLanguage, FollowsTheEnvironment) {
    const struct {
        QStringList set;  // NAME=VALUE
        const Shown& shown;
    } rows[] = {
        {{"LANG=en_US.UTF-8"}, kEnglish},
        {{"LANG=ru_RU.UTF-8"}, kRussian},
        {{"LANG=C"}, kRussian},
        {{"LANG=ru_RU.UTF-8", "TARNWICK_LANGUAGE=en"}, kEnglish},
        {{"LANG=en_US.UTF-8", "TARNWICK_LANGUAGE=ru"}, kRussian},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set.join(' ').toStdString());
        const testing::LocaleChildRun child =
            testing::RunUnderLocale(row.set, QStringLiteral("TARNWICK_MAINWINDOW_LANGUAGE_CHILD"),
                                    QStringLiteral("MainWindowTest.LanguageChildReportsItsTexts"));
        ASSERT_TRUE(child.finished) << child.error.toStdString();
        ASSERT_EQ(child.exitCode, 0) << child.out.toStdString();
        const QMap<QString, QString>& reported = child.reported;
        EXPECT_EQ(reported.value("menubar"), QString::fromUtf8(row.shown.menubar));
        EXPECT_EQ(reported.value("file"), QString::fromUtf8(row.shown.file));
        EXPECT_EQ(reported.value("detector"), QString::fromUtf8(row.shown.detector));
        EXPECT_EQ(reported.value("box"), QString::fromUtf8(row.shown.box));
        EXPECT_EQ(reported.value("title"), QString::fromUtf8(row.shown.title));
    }
}

}  // namespace
}  // namespace tarnwick
