// A sequence capture the user starts from the capture menu: meanwhile only its abort acts, and
// whatever failed in it is told once it has ended, in one box titled by the failure's source.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include "commands/frmCapFrame.h"
#include "commands/frmCapVid.h"
#include "language/Language.h"
#include "mainwindow/UserCapture.h"
#include "mainwindow/frmMainTestSupport.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CaptureRecords.h"
#include "support/WhenShown.h"

namespace tarnwick {
namespace {

using testing::FakeEntry;
using testing::MainWindowTest;
using testing::WhenShown;

// A sound input whose server does not answer.
class NoSoundServer : public AudioInput {
public:
    bool available(QString* why) override {
        if (why != nullptr) *why = QStringLiteral("the sound server is not running");
        return false;
    }
    std::vector<WAVEFORMATEX> formats() override { return {}; }
    bool start(const WAVEFORMATEX&, QString* why) override { return available(why); }
    void take(std::vector<std::uint8_t>&) override {}
    QString stop() override { return {}; }
};

class UserCaptureTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Start({FakeEntry("Cam", 320, 240)});
        file = dir.filePath("SEQ.AVI");
        ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, file.toUtf8().constData()));
    }

    // Zapis' -> Video: the dialog answered with OK after `fill`; returns when the capture has
    // ended. `during` runs once while the sequence records (and may stop it).
    void CaptureVideo(const std::function<void(frmCapVid&)>& fill,
                      const std::function<void()>& during = {}) {
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (form->capwnd == nullptr || !form->capwnd->isCapturing()) return;
            watch.stop();
            if (during) during();
        });
        if (during) watch.start();
        WhenShown<frmCapVid>([fill](frmCapVid& dlg) {
            if (fill) fill(dlg);
            dlg.Command1[0]->click();
        });
        form->Action("mnuCapVid")->trigger();
    }

    // The boxes after the capture's own question ("Select OK to start capture ...").
    std::vector<testing::RecordedBox> Told() const {
        std::vector<testing::RecordedBox> out;
        for (const auto& b : boxes.boxes) {
            if (b.title != "Capture") out.push_back(b);
        }
        return out;
    }

    static void OneSecond(frmCapVid& dlg) {
        dlg.chkLimit->setChecked(true);
        dlg.txtSec->setText("1");
        dlg.chkAudio->setChecked(false);
    }

    QTemporaryDir dir;
    QString file;
};

// ENTER would open the parameters dialog over the capture, ESC toggle the views and Shift+F1
// open About: none of them acts while the sequence records, and all act again afterwards.
TEST_F(UserCaptureTest, OnlyTheAbortActsWhileTheSequenceRecords) {
    int parameterDialogs = 0;
    form.reset();
    DetectorDeps detector;
    detector.alarmSound = [] {};
    detector.parametersDialog = [&] {
        ++parameterDialogs;
        return false;
    };
    form = std::make_unique<frmMain>(MainWindowDeps{settings, boxes, *service, monitor, capApp},
                                     std::move(detector));
    form->Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), testing::kWindowDeadlineMs));
    ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, file.toUtf8().constData()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), testing::kWindowDeadlineMs));

    // Whatever modal window the keys open is closed again, and counted (once the sequence
    // dialog has gone).
    int modals = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++modals;
            modal->close();
        }
    });
    bool keysSent = false;
    CaptureVideo({}, [&] {
        closer.start(10);
        // The window as active as it is for a user at the keyboard, shortcuts included.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get(), testing::kWindowDeadlineMs)) return;
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Escape, Qt::NoModifier},
              std::pair{Qt::Key_F1, Qt::ShiftModifier}}) {
            QTest::keyClick(form.get(), key, modifiers);
        }
        keysSent = true;
        capCaptureStop(form->capwnd);
    });
    ASSERT_TRUE(keysSent);
    EXPECT_EQ(parameterDialogs, 0);
    EXPECT_EQ(modals, 0);
    EXPECT_FALSE(form->Action("mnuFramesShow")->isChecked());
    EXPECT_TRUE(Told().empty());

    // Afterwards the keys are the program's again.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), testing::kWindowDeadlineMs));
    QTest::keyClick(form.get(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(testing::WaitFor([&] { return modals == 1; }));
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(parameterDialogs, 1);
}

// Each failed or shortened capture is told once, after it has ended: the source as the title,
// what failed, and what was kept of the capture file.
TEST_F(UserCaptureTest, AFailedCaptureIsToldOnceWithWhatWasKept) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(frmCapVid&)> fill;
        const char* title;     // empty: nothing is told
        const char* failure;   // the start of the box's text
        const char* keptPart;  // how its last line begins ("%1": the capture file)
    };
    const Case cases[] = {
        {"recorded whole", [] {}, OneSecond, "", "", ""},
        {"no sound server", [this] { service->setAudioInput(std::make_unique<NoSoundServer>()); },
         [](frmCapVid& dlg) {
             OneSecond(dlg);
             dlg.chkAudio->setChecked(true);
         },
         "Звук", "\"%1\": видео записано без звука (the sound server is not running)",
         "Сохранено в %1: "},
        {"single-frame file open",
         [this] {
             form->Action("mnuCapFrames")->trigger();
             ASSERT_NE(form->CaptureFramesDialog(), nullptr);
             ASSERT_TRUE(form->capwnd->isSingleFrameOpen());
         },
         OneSecond, "Видеофайл",
         "Не удалось начать видеозапись в \"%1\": файл открыт для записи отдельных кадров.",
         "Ничего не записано; файл %1 остался как был."},
        // The file that could not be made names the box, before the sound that was missing.
        {"missing folder, no sound server",
         [this] {
             service->setAudioInput(std::make_unique<NoSoundServer>());
             file = "/nonexistent-tarnwick/SEQ.AVI";
             ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, file.toUtf8().constData()));
         },
         [](frmCapVid& dlg) {
             OneSecond(dlg);
             dlg.chkAudio->setChecked(true);
         },
         "Видеофайл",
         "\"%1\": видео записано без звука (the sound server is not running)\nНе удалось начать "
         "запись в \"%1\": No such file or directory.",
         "В файл %1 ничего не записано."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        boxes.boxes.clear();
        SetUp();
        c.arrange();
        CaptureVideo(c.fill);
        const auto told = Told();
        if (*c.title == '\0') {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].title, c.title);
        EXPECT_EQ(told[0].icon, MsgIcon::Warning);
        const QString text = told[0].text;
        const QString failure = QString::fromUtf8(c.failure);
        EXPECT_TRUE(text.startsWith(failure.contains("%1") ? failure.arg(file) : failure))
            << text.toStdString();
        const QString kept = text.section(QStringLiteral("\n\n"), -1);
        EXPECT_TRUE(kept.startsWith(QString::fromUtf8(c.keptPart).arg(file))) << text.toStdString();
    }
}

// The same words in both languages: Russian as written, English from the built-in translation.
TEST(CaptureFailureText, SaysWhatFailedOnceAndWhatWasKept) {
    const QStringList twice{"Disk full", "Disk full", "Too many frames dropped"};
    struct Case {
        const char* name;
        CaptureOutcome outcome;
        const char* russian;
        const char* english;
    };
    const Case cases[] = {
        {"kept frames",
         {"/v/A.AVI", true, 136, 9070, true, false},
         "Сохранено в /v/A.AVI: кадров 136, секунд 9.1.",
         "Kept in /v/A.AVI: 136 frames, 9.1 seconds."},
        {"a name that holds a place marker of the text",
         {"/v/100%2.AVI", true, 136, 9070, true, false},
         "Сохранено в /v/100%2.AVI: кадров 136, секунд 9.1.",
         "Kept in /v/100%2.AVI: 136 frames, 9.1 seconds."},
        {"began, nothing kept",
         {"/v/A.AVI", true, 0, 0, true, false},
         "В файл /v/A.AVI ничего не записано.",
         "Nothing was recorded into /v/A.AVI."},
        {"never began, old file kept",
         {"/v/A.AVI", false, 0, 0, true, true},
         "Ничего не записано; файл /v/A.AVI остался как был.",
         "Nothing was recorded; /v/A.AVI was left as it was."},
        {"never began, old file changed",
         {"/v/A.AVI", false, 0, 0, true, false},
         "В файл /v/A.AVI ничего не записано.",
         "Nothing was recorded into /v/A.AVI."},
        {"never began, no file before",
         {"/v/A.AVI", false, 0, 0, false, true},
         "В файл /v/A.AVI ничего не записано.",
         "Nothing was recorded into /v/A.AVI."},
        {"no capture file",
         {"", false, 0, 0, false, true},
         "Ничего не записано.",
         "Nothing was recorded."},
    };
    struct Source {
        int id;
        const char* russian;
        const char* english;
    };
    const Source sources[] = {
        {IDS_CAP_WAVE_OPEN_ERROR, "Звук", "Sound"},
        {IDS_CAP_FILE_WRITE_ERROR, "Видеофайл", "Capture file"},
        {IDS_CAP_COMPRESSOR_ERROR, "Сжатие видео", "Video compression"},
        {IDS_CAP_SOURCE_LOST, "Видео источник", "Video source"},
        {IDS_CAP_DRIVER_MESSAGE, "Видеобиблиотека", "Video library"},
        {12345, "Запись", "Capture"},
    };
    for (const bool english : {false, true}) {
        std::optional<language::Translations> texts;
        if (english) texts.emplace(language::Language::English);
        for (const Case& c : cases) {
            EXPECT_EQ(CaptureFailureText(twice, c.outcome),
                      QString("Disk full\nToo many frames dropped\n\n") +
                          (english ? c.english : c.russian))
                << c.name;
        }
        for (const Source& s : sources) {
            EXPECT_EQ(CaptureErrorSource(s.id), english ? s.english : s.russian) << s.id;
        }
    }
}

}  // namespace
}  // namespace tarnwick
