// The capture dialogs stay English in every language of the program, their buttons included:
// Qt's own texts, translated by the system for a Russian desktop, must not reach them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>
#include <map>
#include <ostream>
#include <string>

#include "platform/MessageBoxes.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"
#include "support/WhenShown.h"

namespace tarnwick {
namespace {

// Qt's translation of its standard buttons as a Russian desktop installs it.
class RussianQtTexts : public QTranslator {
public:
    // Answers only in the QPlatformTheme context, where Qt looks up its standard button texts; for
    // every other context it returns an empty string, which leaves the text untranslated.
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const std::map<std::string, QString> kTexts{{"OK", QStringLiteral("ОК")},
                                                           {"Cancel", QStringLiteral("Отмена")},
                                                           {"Close", QStringLiteral("Закрыть")}};
        if (qstrcmp(context, "QPlatformTheme") != 0) return {};
        auto found = kTexts.find(source);
        return found == kTexts.end() ? QString() : found->second;
    }
    // Loads no file, so it reports itself as holding texts.
    bool isEmpty() const override { return false; }
};

class NoBoxes : public MessageBoxes {
public:
    // Answers Ok without showing anything, so no message box can block the test.
    MsgAnswer show(const QString&, const QString&, MsgIcon, MsgButtons) override {
        return MsgAnswer::Ok;
    }
};

struct DialogRow {
    const char* name;
    // The CaptureWindow member that opens one dialog and returns whether it was accepted.
    bool (CaptureWindow::*open)();
};

// Names each row by its dialog in gtest's output.
void PrintTo(const DialogRow& row, std::ostream* os) {
    *os << row.name;
}

class CaptureDialogButtons : public ::testing::TestWithParam<DialogRow> {};

TEST_P(CaptureDialogButtons, StayEnglishUnderQtsRussianTexts) {
    RussianQtTexts system;
    // Removed again before the test ends, because the translator lives on the stack.
    ASSERT_TRUE(QCoreApplication::installTranslator(&system));
    // The fixture does what it should: a plain button box would be Russian.
    {
        QDialogButtonBox plain(QDialogButtonBox::Cancel);
        // A plain button box shows the Russian text, which proves the translator is in effect.
        ASSERT_EQ(plain.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    }
    QTemporaryDir dir;
    NoBoxes boxes;
    CaptureService service(
        nullptr, &boxes,
        std::vector<DriverEntry>{
            DriverEntry{"cam", "1", [] { return std::make_unique<TestCameraDriver>(nullptr); }}});
    QWidget parent;
    auto* window = new CaptureWindow(service, &parent);
    // Entry 0 is the only driver listed; preview is switched off so no frames are drawn while the
    // dialog is open.
    ASSERT_TRUE(window->driverConnect(0));
    window->setPreview(false);

    QStringList shown;
    bool seen = false;
    testing::WhenModalShown<QDialog>([&](QDialog* dlg) {
        seen = true;
        for (QDialogButtonBox* box : dlg->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) shown << b->text();
        // Rejecting ends the dialog's own event loop, so the open call below returns.
        dlg->reject();
    });
    (window->*GetParam().open)();
    window->destroyWindow();
    QCoreApplication::removeTranslator(&system);

    ASSERT_TRUE(seen) << GetParam().name << " was not shown";
    // Sorted, so the order the buttons are laid out in does not matter; the dialog must have
    // exactly OK and Cancel, both in English.
    shown.sort();
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), "Cancel|OK");
}

// Each dialog runs as its own test, named after its row.
INSTANTIATE_TEST_SUITE_P(
    EveryDialog, CaptureDialogButtons,
    ::testing::Values(DialogRow{"VideoFormat", &CaptureWindow::dialogVideoFormat},
                      DialogRow{"VideoCompression", &CaptureWindow::dialogVideoCompression},
                      DialogRow{"VideoSource", &CaptureWindow::dialogVideoSource}),
    [](const ::testing::TestParamInfo<DialogRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
