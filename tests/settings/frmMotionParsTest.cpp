// The motion parameters dialog offscreen: opening, loading, validation, saving and buttons,
// with recorded message boxes, a temporary settings file and a recorded alarm sound.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "core/AppError.h"
#include "platform/IniSettingsStore.h"
#include "settings/MotionParsControls.h"
#include "settings/MotionSettings.h"
#include "settings/frmMotionPars.h"
#include "support/RecordingMessageBoxes.h"
#include "support/RecordingSoundSink.h"

namespace tarnwick {
namespace {

using testing::RecordedBox;
using testing::RecordingMessageBoxes;
using testing::RecordingSoundSink;

// Drives the motion parameters dialog offscreen through ParsWorld, which builds it over a
// RecordingStore on a temporary ini file, a recording message-box sink, a recording sound sink and
// callbacks that count compression and capture-file requests. Each test seeds the store with Put,
// opens the dialog with Open (construction plus Form_Load) or with Make alone, then clicks, types
// or calls handlers and checks controls, recorded boxes and the keys written. Validation and
// extra-confirmation cases are parameterized tables of inputs and expected boxes. kRu uses a
// decimal comma and kEn a decimal point, which the validation cases rely on.
const QLocale kRu(QLocale::Russian, QLocale::Russia);
// The default locale of Make and Open; under it "2,6" is refused, while under kRu it is accepted
// and rounded.
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

// Builds the QString from UTF-8 so the Russian captions written in this file compare equal to the
// dialog's texts.
QString U(const char* text) {
    return QString::fromUtf8(text);
}
// The string_view overload passes an explicit length, because a string_view need not end in a null
// byte.
QString U(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A settings file in a temporary folder that also notes the keys in the order written.
class RecordingStore : public SettingsStore {
public:
    // dir_ is declared before file_, so it is constructed first and filePath already names a file
    // inside the temporary folder; swapping the two members would hand file_ a path from an
    // unconstructed QTemporaryDir.
    RecordingStore() : file_(dir_.filePath("Tarnwick.ini")) {}
    // Reads go straight to the file and are not recorded.
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& def) const override {
        return file_.GetSetting(app, section, key, def);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override {
        // The key is noted before the write, so it appears in written even if the file write
        // throws.
        written.push_back(key);
        file_.SaveSetting(app, section, key, value);
    }
    // Put writes through file_ and bypasses SaveSetting, so seeded values never show up in written
    // and tests can still expect written to stay empty.
    void Put(const char* key, const char* value) {
        file_.SaveSetting(kAppTitle, kMotionSection, key, U(value));
    }
    QString Get(const char* key) const {
        // The "<absent>" default tells a key that was never written apart from one saved as an
        // empty string.
        return file_.GetSetting(kAppTitle, kMotionSection, key, QStringLiteral("<absent>"));
    }
    // Keys from SaveSetting plus the "begin" and "commit" markers, in call order; a full OK save
    // gives 35 entries, the two markers around 33 keys.
    std::vector<QString> written;
    // Batches: "begin" and "commit" noted among the keys; a commit that fails when told.
    bool failCommit = false;

protected:
    void BeginBatch() override { written.push_back("begin"); }
    void CommitBatch() override {
        // With failCommit set, the throw comes before "commit" is noted; the AppError's
        // description and source are what the failing-store test expects to see as the message
        // box's text and title.
        if (failCommit) {
            throw AppError(kErrSettingsWrite, "Settings", "Cannot write Tarnwick.ini: disk full");
        }
        written.push_back("commit");
    }

private:
    QTemporaryDir dir_;
    IniSettingsStore file_;
};

// Everything the dialog's opener hands it, recorded.
struct ParsWorld {
    // The store, the message boxes and the sound sink are handed to each dialog; tests read them
    // afterwards to see what the dialog wrote, showed and rang.
    RecordingStore store;
    RecordingMessageBoxes boxes;
    RecordingSoundSink sound;
    // Handed to the context; the compression test expects a click on btnCompression to turn this
    // very field on.
    bool compressionOpened = false;
    int compressionDialogs = 0;
    int setCaptureFileCalls = 0;
    // What the capture-file getter returns; the dialog shows it in tCaptureTarget whatever
    // CaptureTarget holds in the store, and saves it back under that key.
    QString captureFile = QStringLiteral("/home/user/Видео/MONITOR.AVI");
    // The watch box and frame sizes the size limit is computed from: a 160-wide box over a
    // 320-wide frame gives a limit of 50 percent, and a frameWidth of 0 makes validation report a
    // division by zero.
    int boxWidth = 160;
    int boxHeight = 120;
    std::int32_t frameWidth = 320;

    std::unique_ptr<frmMotionPars> Make(const QLocale& locale = kEn) {
        // The lambdas capture this, so the ParsWorld must outlive the dialog; every test declares
        // w before dlg, which destroys the dialog first. In order the callbacks ring the bell,
        // return captureFile, count compression dialogs and set a new capture file.
        MotionParsContext ctx{store,
                              boxes,
                              locale,
                              boxWidth,
                              boxHeight,
                              frameWidth,
                              compressionOpened,
                              [this] { sound.Bell(); },
                              [this] { return captureFile; },
                              [this] { ++compressionDialogs; },
                              [this] {
                                  // The setter both counts and replaces captureFile, so the browse
                                  // test can see the new path reach tCaptureTarget.
                                  ++setCaptureFileCalls;
                                  captureFile = QStringLiteral("/tmp/new capture.avi");
                              }};
        // No parent widget is given, so the unique_ptr alone owns the dialog.
        return std::make_unique<frmMotionPars>(ctx, nullptr);
    }
    // A dialog opened over the stored values.
    std::unique_ptr<frmMotionPars> Open(const QLocale& locale = kEn) {
        // Make leaves the controls as built and Form_Load then reads the store; tests that expect
        // Form_Load to throw call the two steps themselves.
        auto dlg = Make(locale);
        dlg->Form_Load();
        return dlg;
    }
};

// --- Opening ---------------------------------------------------------------------------------

TEST(MotionParsOpening, DefaultsShowEveryBoxTickedTheFirstOptionsAndTheDialogDefaults) {
    // Nothing is seeded, so every key takes its default: all check boxes ticked, numeric boxes at
    // DialogDefault and both option pairs on index 0.
    ParsWorld w;
    auto dlg = w.Open();
    EXPECT_EQ(dlg->Tag, QString());
    EXPECT_FALSE(dlg->SoundTested);
    EXPECT_EQ(dlg->windowTitle(), U(kMotionParsCaption));
    for (const MotionKey& row : MotionKeys()) {
        const QString key = KeyName(row);
        if (row.encoding == Encoding::CheckBox) {
            EXPECT_EQ(dlg->CheckBox("chk" + key)->checkState(), Qt::Checked) << key.toStdString();
        } else if (row.encoding == Encoding::Number) {
            EXPECT_EQ(dlg->TextBox("t" + key)->text(), DialogDefault(row)) << key.toStdString();
        }
    }
    EXPECT_TRUE(dlg->Option("opSoundType(0)")->isChecked());
    EXPECT_TRUE(dlg->Option("opCaptureType(0)")->isChecked());
    // Capture type 0 is single-file mode and gives the browse button its file caption; type 1
    // switches it to the folder caption, as the loading test shows.
    EXPECT_EQ(dlg->Button("btnCaptureBrowse")->text(), U("Выбор файла ..."));
    EXPECT_EQ(dlg->TextBox("tCaptureTarget")->text(), w.captureFile);

    // With sound type 0 the sound-file box and button are off, and tCaptureTarget is never
    // enabled; every other control is enabled, and each is hidden exactly when its table entry
    // carries kHidden.
    const std::set<QString> disabled{"tSoundFile", "btnSoundFile", "tCaptureTarget"};
    for (const ControlEntry& entry : MotionParsControls()) {
        const QString name = U(entry.name);
        EXPECT_EQ(dlg->Control(name)->isEnabled(), disabled.count(name) == 0) << name.toStdString();
        EXPECT_EQ(dlg->Control(name)->isHidden(), (entry.details & kHidden) != 0)
            << name.toStdString();
    }
    // Opening over valid stored values shows no message box.
    EXPECT_TRUE(w.boxes.boxes.empty());
}

TEST(MotionParsOpening, ControlsCarryTheirCaptionsTooltipsFontsAndFallbacks) {
    ParsWorld w;
    // Make without Form_Load: the captions, tooltips, fonts and parents checked here come from
    // construction alone.
    auto dlg = w.Make();
    for (const ControlEntry& entry : MotionParsControls()) {
        const QString name = U(entry.name);
        QWidget* c = dlg->Control(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        EXPECT_EQ(c->objectName(), name);
        EXPECT_EQ(c->toolTip(), U(entry.tooltip)) << name.toStdString();
        // Every control is at 8.25 points; kBold and kBoldItalic both make it bold, and only
        // kBoldItalic adds italic.
        EXPECT_DOUBLE_EQ(c->font().pointSizeF(), 8.25) << name.toStdString();
        const bool bold = entry.details & (kBold | kBoldItalic);
        EXPECT_EQ(c->font().bold(), bold) << name.toStdString();
        EXPECT_EQ(c->font().italic(), (entry.details & kBoldItalic) != 0) << name.toStdString();
        // text stays empty for widgets that are neither frame, label nor button, so text-box
        // entries must carry an empty caption.
        QString text;
        if (auto* frame = qobject_cast<QGroupBox*>(c)) text = frame->title();
        if (auto* label = qobject_cast<QLabel*>(c)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(c)) text = button->text();
        EXPECT_EQ(text, U(entry.caption)) << name.toStdString();
        // Children of frames are checked against their frame; top-level entries have an empty
        // parent.
        if (!entry.parent.empty()) {
            EXPECT_EQ(c->parentWidget(), dlg->Control(U(entry.parent)));
        }
    }
    // Blanks at either end of a frame caption are kept.
    EXPECT_EQ(dlg->Frame("frDoCapture")->title(), U(" Параметры видеозаписи "));
    // Every key has its control, and every numeric box its key's dialog default as fallback.
    for (const MotionKey& row : MotionKeys()) {
        const QString key = KeyName(row);
        // Check boxes take "chk", option pairs "op" with "(0)" and "(1)", and all other encodings
        // "t" before the key name; only Number keys are also checked for a fallback.
        if (row.encoding == Encoding::CheckBox) {
            EXPECT_NE(dlg->CheckBox("chk" + key), nullptr) << key.toStdString();
        } else if (row.encoding == Encoding::OptionPair) {
            EXPECT_NE(dlg->Option("op" + key + "(0)"), nullptr) << key.toStdString();
            EXPECT_NE(dlg->Option("op" + key + "(1)"), nullptr) << key.toStdString();
        } else {
            ASSERT_NE(dlg->TextBox("t" + key), nullptr) << key.toStdString();
        }
        if (row.encoding == Encoding::Number) {
            // FallbackText is what validation writes into a disabled box, as the DisabledBox
            // validation cases show.
            EXPECT_EQ(frmMotionPars::FallbackText(dlg->TextBox("t" + key)), DialogDefault(row));
        }
    }
    EXPECT_TRUE(dlg->Button("btnOK")->isDefault());
    // The box right of its caption.
    EXPECT_EQ(dlg->CheckBox("chkEdgeLevelRelative")->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dlg->TextBox("tPerCents_LumaSizeDetect")->alignment() & Qt::AlignRight,
              Qt::AlignRight);
}

// Where the font is wider than the table's, the whole geometry grows by one factor.
TEST(MotionParsOpening, GeometryIsTheTwipsTableScaledAsAWhole) {
    ParsWorld w;
    auto dlg = w.Make();
    // s is at least 1, so the table's geometry is never shrunk.
    const double s = dlg->GeometryScale();
    EXPECT_GE(s, 1.0);
    const QRect okButton = dlg->Button("btnOK")->geometry();
    const QRect cancel = dlg->Button("btnCancel")->geometry();
    // tpp is twips per pixel recovered from the OK button, whose table width is 1095 twips; s
    // cancels out, so the expected gap is 1320 times the button's pixel width over 1095. A
    // 73-pixel button gives 1320*73/1095 = 88 pixels, and the 1-pixel tolerance absorbs rounding.
    const double tpp = 1095.0 * s / okButton.width();
    // Both buttons 1095 twips wide, 1320 twips apart, at the same height.
    EXPECT_NEAR(cancel.left() - okButton.left(), 1320.0 * s / tpp, 1.0);
    EXPECT_EQ(okButton.top(), cancel.top());
    // The dialog holds every control.
    for (const ControlEntry& entry : MotionParsControls()) {
        // Children of frames have geometry relative to their frame, so only top-level controls are
        // compared with the dialog's rectangle.
        if (!entry.parent.empty()) continue;
        EXPECT_TRUE(dlg->rect().contains(dlg->Control(U(entry.name))->geometry())) << entry.name;
    }
}

// Qt's own measures of each shown control: its caption or its longest number fits.
TEST(MotionParsOpening, EveryCaptionFitsItsControl) {
    ParsWorld w;
    // Open rather than Make, so the captions measured are those after Form_Load, including the
    // browse caption chosen by the capture type.
    auto dlg = w.Open();
    for (const ControlEntry& entry : MotionParsControls()) {
        // Hidden controls are not measured.
        if (entry.details & kHidden) continue;
        QWidget* c = dlg->Control(U(entry.name));
        const QFontMetrics fm(c->font());
        const std::string name(entry.name);
        if (auto* label = qobject_cast<QLabel*>(c)) {
            // A label fits if its text, wrapped at the label's own width, needs no more than its
            // height, and its minimum size hint fits its width.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            EXPECT_LE(label->minimumSizeHint().width(), label->width()) << name;
        } else if (auto* check = qobject_cast<QAbstractButton*>(c);
                   check && !qobject_cast<QPushButton*>(c)) {
            // For check boxes and radio buttons the style's contents rectangle beside the
            // indicator must take the caption's advance and one line's height.
            QStyleOptionButton opt;
            opt.initFrom(check);
            opt.text = check->text();
            const bool isCheck = qobject_cast<QCheckBox*>(c) != nullptr;
            const QRect contents = c->style()->subElementRect(
                isCheck ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, c);
            EXPECT_GE(contents.width(), fm.horizontalAdvance(check->text())) << name;
            EXPECT_GE(contents.height(), fm.height()) << name;
        } else if (auto* button = qobject_cast<QPushButton*>(c)) {
            // Push buttons need the caption's advance plus 4 pixels of margin.
            EXPECT_GE(button->width(), fm.horizontalAdvance(button->text()) + 4) << name;
            EXPECT_GE(button->height(), fm.height()) << name;
        } else if (auto* box = qobject_cast<QLineEdit*>(c); box && entry.maxLength <= 4) {
            // contentsRect minus textMargins is the area left for the text itself.
            const QRect text = box->contentsRect() - box->textMargins();
            EXPECT_GE(text.width(), fm.horizontalAdvance(QString(entry.maxLength, '0'))) << name;
            EXPECT_GE(text.height(), fm.height()) << name;
        }
    }
}

// --- Loading ---------------------------------------------------------------------------------

TEST(MotionParsLoading, StoredValuesReachTheControlsAndRunTheirRules) {
    // Each seeded value exercises one loading rule; the save at the end shows the dialog writes
    // back what it shows, not what it read.
    ParsWorld w;
    w.store.Put("EdgeLevelRelative", "0");
    w.store.Put("DetectEdgeSize", "2");
    w.store.Put("DetectLumaArea", "0.4");
    w.store.Put("DoSound", "0");
    w.store.Put("CaptureType", "1");
    w.store.Put("MotionTimes_Attention", "12345");
    // "abc" is not a number, yet loading shows it unchanged; only validation refuses or replaces
    // such text.
    w.store.Put("VideoGamma", "abc");
    // The stored CaptureTarget is ignored on opening; the box shows the getter's path instead.
    w.store.Put("CaptureTarget", "/stored/never/shown.avi");
    auto dlg = w.Open();
    // EdgeLevelRelative "0" unticks chkEdgeLevelRelative, which disables its minimum-level box.
    EXPECT_FALSE(dlg->TextBox("tEdgeDetectMinLevel")->isEnabled());
    // "2" is the greyed third state, counted as on.
    EXPECT_EQ(dlg->CheckBox("chkDetectEdgeSize")->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(dlg->TextBox("tPerCents_EdgeSizeDetect")->isEnabled());
    // 0.4 rounds to 0.
    EXPECT_EQ(dlg->CheckBox("chkDetectLumaArea")->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dlg->TextBox("tPerCents_LumaAreaDetect")->isEnabled());
    // DoSound "0" disables the sound frame's controls, its label included.
    for (const char* name : {"frDoSound", "opSoundType(0)", "tSeconds_RepeatSound", "btnTestSound",
                             "tSeconds_KeepSound", "Label10"}) {
        EXPECT_FALSE(dlg->Control(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(dlg->Option("opCaptureType(1)")->isChecked());
    EXPECT_FALSE(dlg->Option("opCaptureType(0)")->isChecked());
    EXPECT_EQ(dlg->Button("btnCaptureBrowse")->text(), U("Выбор каталога ..."));
    // Text boxes show the stored text unchanged, also when it is longer than the box takes.
    EXPECT_EQ(dlg->TextBox("tMotionTimes_Attention")->text(), "12345");
    EXPECT_EQ(dlg->TextBox("tVideoGamma")->text(), "abc");
    EXPECT_EQ(dlg->TextBox("tCaptureTarget")->text(), w.captureFile);

    // Saved back as shown: the greyed box as "2".
    dlg->Save_ValuesToRegistry();
    // Saving writes the check state, not the stored text: "2" comes back as "2", while "0.4" comes
    // back as "0".
    EXPECT_EQ(w.store.Get("DetectEdgeSize"), "2");
    EXPECT_EQ(w.store.Get("DetectLumaArea"), "0");
    EXPECT_EQ(w.store.Get("CaptureType"), "1");
    EXPECT_EQ(w.store.Get("CaptureTarget"), w.captureFile);
}

TEST(MotionParsLoading, SoundFromFileEnablesTheHiddenFileControlsOnlyWhileSoundIsOn) {
    ParsWorld w;
    // SoundType "1" is the file option: the file box becomes enabled yet stays hidden, since
    // kHidden governs only visibility.
    w.store.Put("SoundType", "1");
    auto dlg = w.Open();
    EXPECT_TRUE(dlg->Option("opSoundType(1)")->isChecked());
    EXPECT_TRUE(dlg->TextBox("tSoundFile")->isEnabled());
    EXPECT_TRUE(dlg->TextBox("tSoundFile")->isHidden());
    // chkDoSound starts ticked, so this click unticks it and disables the file box with the rest
    // of the frame.
    dlg->CheckBox("chkDoSound")->click();
    EXPECT_FALSE(dlg->TextBox("tSoundFile")->isEnabled());
}

TEST(MotionParsLoading, ACheckBoxValueThatIsNoStateMakesTheOpeningFail) {
    // "3" and "-1" lie outside the three check states and "1.5e3" parses as 1500; each value gets
    // a fresh ParsWorld, so no earlier seed carries over.
    for (const char* bad : {"3", "-1", "1.5e3"}) {
        ParsWorld w;
        w.store.Put("DoCapture", bad);
        // Make, with Form_Load inside the try, so the throw is caught here rather than escaping
        // from Open.
        auto dlg = w.Make();
        try {
            dlg->Form_Load();
            // Reaching this line means the bad value was accepted.
            ADD_FAILURE() << bad << " opened";
        } catch (const AppError& e) {
            // The error carries the "mMotion" source and names the offending key in its
            // description.
            EXPECT_EQ(e.source(), "mMotion") << bad;
            EXPECT_NE(QString::fromStdString(e.description()).indexOf("DoCapture"), -1);
        }
    }
}

// --- Enabling rules --------------------------------------------------------------------------

TEST(MotionParsRules, EachCheckBoxEnablesItsBoxExactlyWhileTicked) {
    ParsWorld w;
    // Every box starts ticked, so the first click unticks its check box and disables its partner,
    // and the second reticks and enables it again.
    auto dlg = w.Open();
    for (const EnablingPair& pair : kEnablingPairs) {
        QCheckBox* check = dlg->CheckBox(U(pair.checkBox));
        QLineEdit* box = dlg->TextBox(U(pair.textBox));
        check->click();
        EXPECT_FALSE(box->isEnabled()) << pair.checkBox;
        check->click();
        EXPECT_TRUE(box->isEnabled()) << pair.checkBox;
    }
}

TEST(MotionParsRules, SoundAndCaptureFramesFollowTheirCheckBoxes) {
    ParsWorld w;
    auto dlg = w.Open();
    // Both frames start enabled; these clicks untick their check boxes.
    dlg->CheckBox("chkDoSound")->click();
    dlg->CheckBox("chkDoCapture")->click();
    for (const ControlEntry& entry : MotionParsControls()) {
        if (entry.parent == "frDoSound" || entry.parent == "frDoCapture") {
            EXPECT_FALSE(dlg->Control(U(entry.name))->isEnabled()) << entry.name;
        }
    }
    // Reticking restores the frames, but tSoundFile stays off because sound type 0 is chosen, and
    // tCaptureTarget stays off in every state.
    dlg->CheckBox("chkDoSound")->click();
    dlg->CheckBox("chkDoCapture")->click();
    EXPECT_TRUE(dlg->Button("btnTestSound")->isEnabled());
    EXPECT_TRUE(dlg->Button("btnCompression")->isEnabled());
    EXPECT_FALSE(dlg->TextBox("tSoundFile")->isEnabled());
    EXPECT_FALSE(dlg->TextBox("tCaptureTarget")->isEnabled());
    // Other boxes stay as they were.
    EXPECT_TRUE(dlg->TextBox("tEdgeDetectLevel")->isEnabled());
    EXPECT_TRUE(dlg->CheckBox("chkVerifyMore")->isEnabled());
}

TEST(MotionParsRules, AGreyedBoxClickedBecomesATwoStateBox) {
    ParsWorld w;
    // "2" opens the box greyed; the first click goes to Checked, and from then on clicks only
    // alternate between Checked and Unchecked.
    w.store.Put("DetectLumaSize", "2");
    auto dlg = w.Open();
    QCheckBox* box = dlg->CheckBox("chkDetectLumaSize");
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
}

TEST(MotionParsRules, TextBoxesSelectTheirTextOnFocusButTheBrightnessSpreadBox) {
    ParsWorld w;
    auto dlg = w.Open();
    // Selection on focus needs a shown, active window; where the platform does not activate it the
    // test is skipped rather than failed.
    dlg->show();
    dlg->activateWindow();
    QApplication::processEvents();
    if (!dlg->isActiveWindow()) GTEST_SKIP() << "the platform gives the dialog no focus";
    QLineEdit* gamma = dlg->TextBox("tVideoGamma");
    gamma->setText("2.2");
    // Focusing a text box selects all its text; tLumaMinDelta is the one box that does not.
    gamma->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(gamma->selectedText(), "2.2");
    QLineEdit* spread = dlg->TextBox("tLumaMinDelta");
    spread->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(spread->selectedText(), QString());
}

// --- Validation ------------------------------------------------------------------------------

struct ValidationCase {
    // Also the test-name suffix, through the name lambda passed to the instantiation.
    const char* name;
    QLocale locale;
    std::map<QString, QString> texts;    // text boxes set before OK
    std::vector<QString> untick;         // check boxes cleared before OK
    std::vector<QString> expectedBoxes;  // message texts shown, in order
    MsgIcon icon;                        // of the last message
    std::map<QString, QString> after;    // texts after the validation
    // Left empty, the focus check is skipped.
    QString focus = {};                  // the control that has the focus after a refusal
    // The sizes default to ParsWorld's own 160, 120 and 320; only the tiny-box and no-frame-width
    // cases override them.
    int boxWidth = 160;
    int boxHeight = 120;
    int frameWidth = 320;
};

// Range refusals show the control's tooltip as their message, so the expected text is looked up in
// the same control table; an unknown name gives an empty string.
QString Tip(const char* control) {
    for (const ControlEntry& entry : MotionParsControls()) {
        if (entry.name == control) return U(entry.tooltip);
    }
    return {};
}

// The size-limit refusal states the limit twice and quotes the start of the size check box's
// caption, which callers pass as kEdgeSize or kLumaSize.
QString LimitText(int limit, const char* what) {
    return U("Максимальный размер объекта в окне слежения - ") + QString::number(limit) +
           U("% от ширины кадра.\nЗначение '") + U(what) + U("...' должно быть меньше ") +
           QString::number(limit) + "%";
}

// Captions of the two size check boxes, as quoted in the limit message.
const char* kEdgeSize = "Реагировать на изменения контура высотой или шириной более";
const char* kLumaSize = "Реагировать на изменения яркости высотой или шириной более";

class MotionParsValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(MotionParsValidation, RefusesOrRewrites) {
    const ValidationCase& c = GetParam();
    ParsWorld w;
    // VerifyMore "0" turns off the extra confirmations, so the only recorded boxes come from
    // validation refusals.
    w.store.Put("VerifyMore", "0");
    // The sizes are set before Open, which hands them to the dialog's context.
    w.boxWidth = c.boxWidth;
    w.boxHeight = c.boxHeight;
    w.frameWidth = c.frameWidth;
    auto dlg = w.Open(c.locale);
    // Unticks come before the texts, so a box disabled by an untick still receives its text, and
    // validation then has to replace it with the fallback.
    for (const QString& box : c.untick) dlg->CheckBox(box)->click();
    for (const auto& [box, text] : c.texts) dlg->TextBox(box)->setText(text);

    // ValuesAreValid both checks and rewrites the boxes; it passes exactly when the case expects
    // no message.
    const bool valid = dlg->ValuesAreValid();
    EXPECT_EQ(valid, c.expectedBoxes.empty());
    ASSERT_EQ(w.boxes.boxes.size(), c.expectedBoxes.size());
    for (std::size_t i = 0; i < c.expectedBoxes.size(); ++i) {
        EXPECT_EQ(w.boxes.boxes[i].text, c.expectedBoxes[i]);
        EXPECT_EQ(w.boxes.boxes[i].title, U("Проверка параметров"));
        EXPECT_EQ(w.boxes.boxes[i].buttons, MsgButtons::Ok);
        // Every recorded box is compared with the case's one icon; cases with no expected boxes
        // never reach this comparison.
        EXPECT_EQ(w.boxes.boxes[i].icon, c.icon);
    }
    for (const auto& [box, text] : c.after) {
        EXPECT_EQ(dlg->TextBox(box)->text(), text) << box.toStdString();
    }
    // After a refusal the offending control has the focus, and a text box has its whole text
    // selected so it can be retyped.
    if (!c.focus.isEmpty()) {
        EXPECT_EQ(dlg->focusWidget(), dlg->Control(c.focus));
        if (auto* box = dlg->TextBox(c.focus)) {
            EXPECT_EQ(box->selectedText(), box->text());
        }
    }
    // The validation never writes the store.
    EXPECT_TRUE(w.store.written.empty());
}

// The icon every refusal box carries; only the no-way-of-reacting case uses a warning instead.
const MsgIcon kStop = MsgIcon::Critical;

// The cases show that validation trims blanks and drops leading zeros before checking ranges,
// keeps the trimmed text of a refused box, rounds a comma decimal under kRu half to even (2,6 to
// 3, 2,5 to 2), keeps gamma as a decimal, accepts a minimum equal to its level, gives disabled
// boxes their fallback unchecked, and refuses a size at or above the box limit: a 160-wide box
// over a 320-wide frame lets 49 pass and refuses 50, and a 3-wide box gives a limit of 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, MotionParsValidation,
    ::testing::Values(ValidationCase{"LeadingZeroDropped",
                                     kEn,
                                     {{"tMotionTimes_Attention", "07"}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tMotionTimes_Attention", "7"}}},
                      ValidationCase{"BlanksTrimmed",
                                     kEn,
                                     {{"tSeconds_KeepAttention", "  42 "}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tSeconds_KeepAttention", "42"}}},
                      ValidationCase{"EmptyBoxRefused",
                                     kEn,
                                     {{"tMotionTimes_Attention", ""}},
                                     {},
                                     {Tip("tMotionTimes_Attention")},
                                     kStop,
                                     {},
                                     "tMotionTimes_Attention"},
                      ValidationCase{"AboveTheRangeRefused",
                                     kEn,
                                     {{"tMotionTimes_Attention", "100"}},
                                     {},
                                     {Tip("tMotionTimes_Attention")},
                                     kStop,
                                     {},
                                     "tMotionTimes_Attention"},
                      ValidationCase{"RefusedBoxKeepsItsTrimmedText",
                                     kEn,
                                     {{"tLumaMinDelta", " 0 "}},
                                     {},
                                     {Tip("tLumaMinDelta")},
                                     kStop,
                                     {{"tLumaMinDelta", "0"}},
                                     "tLumaMinDelta"},
                      ValidationCase{"DecimalCommaRoundsUp",
                                     kRu,
                                     {{"tSeconds_KeepAttention", "2,6"}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tSeconds_KeepAttention", "3"}}},
                      ValidationCase{"DecimalCommaHalfToEven",
                                     kRu,
                                     {{"tSeconds_KeepAttention", "2,5"}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tSeconds_KeepAttention", "2"}}},
                      ValidationCase{"CommaUnderADecimalPointLocaleRefused",
                                     kEn,
                                     {{"tSeconds_KeepAttention", "2,6"}},
                                     {},
                                     {Tip("tSeconds_KeepAttention")},
                                     kStop,
                                     {},
                                     "tSeconds_KeepAttention"},
                      ValidationCase{"GammaWithTheLocaleSeparator",
                                     kRu,
                                     {{"tVideoGamma", "0,50"}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tVideoGamma", "0,5"}}},
                      ValidationCase{"GammaBelowTheRangeRefused",
                                     kEn,
                                     {{"tVideoGamma", "0.05"}},
                                     {},
                                     {Tip("tVideoGamma")},
                                     kStop,
                                     {},
                                     "tVideoGamma"},
                      ValidationCase{"MinimumAboveTheLevelRefused",
                                     kEn,
                                     {{"tEdgeDetectLevel", "10"}, {"tEdgeDetectMinLevel", "11"}},
                                     {},
                                     {Tip("tEdgeDetectMinLevel")},
                                     kStop,
                                     {},
                                     "tEdgeDetectMinLevel"},
                      ValidationCase{"MinimumEqualToTheRewrittenLevelPasses",
                                     kEn,
                                     {{"tLumaDetectLevel", "012"}, {"tLumaDetectMinLevel", "12"}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tLumaDetectLevel", "12"}}},
                      ValidationCase{"DisabledBoxSilentlyTakesItsFallbackEvenAboveTheLevel",
                                     kEn,
                                     {{"tEdgeDetectLevel", "4"}, {"tEdgeDetectMinLevel", "abc"}},
                                     {"chkEdgeLevelRelative"},
                                     {},
                                     kStop,
                                     {{"tEdgeDetectMinLevel", "5"}}},
                      ValidationCase{"DisabledAreaBoxTakesItsFallback",
                                     kEn,
                                     {{"tPerCents_LumaAreaDetect", "-7"}},
                                     {"chkDetectLumaArea"},
                                     {},
                                     kStop,
                                     {{"tPerCents_LumaAreaDetect", "10"}}},
                      ValidationCase{"BelowTheBoxLimitPasses",
                                     kEn,
                                     {{"tPerCents_EdgeSizeDetect", "49"}},
                                     {},
                                     {},
                                     kStop,
                                     {{"tPerCents_EdgeSizeDetect", "49"}}},
                      ValidationCase{"AtTheBoxLimitRefused",
                                     kEn,
                                     {{"tPerCents_EdgeSizeDetect", "50"}},
                                     {},
                                     {LimitText(50, kEdgeSize)},
                                     kStop,
                                     {},
                                     "tPerCents_EdgeSizeDetect"},
                      ValidationCase{"BrightnessSizeAtTheBoxLimitRefused",
                                     kEn,
                                     {{"tPerCents_LumaSizeDetect", "050"}},
                                     {},
                                     {LimitText(50, kLumaSize)},
                                     kStop,
                                     {{"tPerCents_LumaSizeDetect", "50"}},
                                     "tPerCents_LumaSizeDetect"},
                      ValidationCase{
                          "AnyValueWhenTheSizeCheckIsOff",
                          kEn,
                          {{"tPerCents_EdgeSizeDetect", "99"}, {"tPerCents_LumaSizeDetect", "77"}},
                          {"chkDetectEdgeSize", "chkDetectLumaSize"},
                          {},
                          kStop,
                          {{"tPerCents_EdgeSizeDetect", "99"}}},
                      ValidationCase{"TinyBoxGivesTheLimitZero",
                                     kEn,
                                     {{"tPerCents_EdgeSizeDetect", "0"}},
                                     {},
                                     {LimitText(0, kEdgeSize)},
                                     kStop,
                                     {},
                                     "tPerCents_EdgeSizeDetect",
                                     3,
                                     2,
                                     320},
                      ValidationCase{"NoFrameWidthIsAnError",
                                     kEn,
                                     {},
                                     {},
                                     {U("Деление на ноль")},
                                     kStop,
                                     {},
                                     "",
                                     160,
                                     120,
                                     0},
                      ValidationCase{"NoWayOfReacting",
                                     kEn,
                                     {},
                                     {"chkDetectEdgeArea", "chkDetectEdgeSize", "chkDetectLumaArea",
                                      "chkDetectLumaSize", "chkDetectLumaMinDelta"},
                                     {U("Должен быть выбран хотя бы один способ реагирования")},
                                     MsgIcon::Warning,
                                     {},
                                     "chkDetectEdgeArea"}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return info.param.name; });

// The extra confirmations of chkVerifyMore, answered No and Yes.
struct ExtraCase {
    const char* name;
    // When set, btnTestSound is clicked before validation, so the sound question is not asked.
    bool testSound;
    // When set, btnCompression is clicked first, so the compression question is not asked.
    bool openCompression;
    // Queued in order as the answers to the Yes/No boxes.
    std::vector<MsgAnswer> answers;
    std::vector<const char*> titles;  // of the boxes shown, in order
    bool valid;
};

class MotionParsExtraChecks : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(MotionParsExtraChecks, AskAndInform) {
    const ExtraCase& c = GetParam();
    ParsWorld w;
    // Nothing is seeded, so chkVerifyMore is ticked and the extra checks run.
    auto dlg = w.Open();
    if (c.testSound) dlg->Button("btnTestSound")->click();
    if (c.openCompression) dlg->Button("btnCompression")->click();
    // The answers are queued only now, after the button clicks, which show no boxes of their own.
    w.boxes.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(dlg->ValuesAreValid(), c.valid);
    ASSERT_EQ(w.boxes.boxes.size(), c.titles.size());
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
        const RecordedBox& box = w.boxes.boxes[i];
        EXPECT_EQ(box.title, U(c.titles[i]));
        // Questions are Yes/No with the question icon; the other box, the closing information, has
        // only OK and lists the keys that act while the sensor runs.
        if (box.title == U("Дополнительная проверка")) {
            EXPECT_EQ(box.icon, MsgIcon::Question);
            EXPECT_EQ(box.buttons, MsgButtons::YesNo);
        } else {
            EXPECT_EQ(box.icon, MsgIcon::Information);
            EXPECT_EQ(box.buttons, MsgButtons::Ok);
            EXPECT_EQ(box.text, U("Во время работы датчика:\n\n'Пробел' - сброс звукового "
                                  "сигнала\n'ESC' - остановка датчика"));
        }
    }
}

// The titles of the question boxes and of the closing information box.
const char* kAsk = "Дополнительная проверка";
const char* kInfo = "Дополнительная информация";

// The sound question comes first and a No there ends validation after one box; a Yes leads to the
// compression question; two Yes answers end with the information box; a tested sound and an opened
// compression dialog skip both questions.
INSTANTIATE_TEST_SUITE_P(
    Questions, MotionParsExtraChecks,
    ::testing::Values(
        ExtraCase{"SoundNotTestedNo", false, false, {MsgAnswer::No}, {kAsk}, false},
        ExtraCase{"CompressionNotOpenedNo",
                  false,
                  false,
                  {MsgAnswer::Yes, MsgAnswer::No},
                  {kAsk, kAsk},
                  false},
        ExtraCase{
            "BothYes", false, false, {MsgAnswer::Yes, MsgAnswer::Yes}, {kAsk, kAsk, kInfo}, true},
        ExtraCase{"TestedAndOpened", true, true, {}, {kInfo}, true}),
    [](const ::testing::TestParamInfo<ExtraCase>& info) { return info.param.name; });

TEST(MotionParsExtraChecksTexts, QuestionsNameWhatWasNotDone) {
    ParsWorld w;
    auto dlg = w.Open();
    // Two Yes answers carry validation through both questions to the information box, three boxes
    // in all.
    w.boxes.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    ASSERT_TRUE(dlg->ValuesAreValid());
    ASSERT_EQ(w.boxes.boxes.size(), 3u);
    EXPECT_EQ(w.boxes.boxes[0].text,
              U("Не был тестирован звуковой сигнал.\n\nПродолжить без теста звука?"));
    EXPECT_EQ(w.boxes.boxes[1].text, U("Не было открыто окно установки формата сжатия "
                                       "видеозаписи.\n\nПродолжить без сжатия видео?"));
}

TEST(MotionParsExtraChecksTexts, NoQuestionForSoundOrRecordingThatIsOff) {
    ParsWorld w;
    // With sound and recording both off neither question applies, and only the information box
    // appears.
    w.store.Put("DoSound", "0");
    w.store.Put("DoCapture", "0");
    auto dlg = w.Open();
    ASSERT_TRUE(dlg->ValuesAreValid());
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.boxes.boxes[0].title, U(kInfo));
}

// --- OK, Cancel, buttons ---------------------------------------------------------------------

TEST(MotionParsOk, WritesAll33KeysInOrderThatTheLoaderThenReads) {
    ParsWorld w;
    // VerifyMore "0" skips the extra confirmations, so OK saves at once.
    w.store.Put("VerifyMore", "0");
    auto dlg = w.Open();
    // Tag becomes "OK" and the dialog is accepted only when validation and the save both succeed.
    dlg->btnOK_Click();
    EXPECT_EQ(dlg->Tag, "OK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // One write: the keys between the batch's begin and its commit.
    ASSERT_EQ(w.store.written.size(), 35u);
    EXPECT_EQ(w.store.written.front(), "begin");
    EXPECT_EQ(w.store.written.back(), "commit");
    // The keys come in MotionKeys order; each value is the dialog default except CaptureTarget,
    // taken from the getter, and VerifyMore, seeded as "0".
    for (std::size_t i = 0; i < 33; ++i) {
        const MotionKey& row = MotionKeys()[i];
        EXPECT_EQ(w.store.written[i + 1], KeyName(row));
        const QString expected = row.key == "CaptureTarget" ? w.captureFile
                                 : row.key == "VerifyMore"  ? QStringLiteral("0")
                                                            : DialogDefault(row);
        EXPECT_EQ(w.store.Get(row.key.data()), expected) << row.key;
    }
    // The loader reads the dialog's defaults, not its own.
    MotionParameters params;
    // LoadMonitorSettings reads the file just written, and these three values show the dialog's
    // defaults arriving in the parameters.
    LoadMonitorSettings(w.store, kEn, params);
    EXPECT_EQ(params.EdgePointsAround, 1);
    EXPECT_EQ(params.Seconds_RepeatSound, 2);
    EXPECT_EQ(params.Seconds_KeepSound, 9999);
}

TEST(MotionParsOk, AFailedOkKeepsTheRewrittenBoxesAndACancelSavesNothing) {
    ParsWorld w;
    w.store.Put("VerifyMore", "0");
    auto dlg = w.Open();
    dlg->TextBox("tMotionTimes_Attention")->setText("07");
    dlg->TextBox("tSeconds_KeepAttention")->setText(" 4 ");
    // "1" is below the range of tEdgeDetectLevel; the two boxes set before it are rewritten, then
    // this refusal stops OK.
    dlg->TextBox("tEdgeDetectLevel")->setText("1");
    dlg->btnOK_Click();
    // A refused OK leaves Tag empty and keeps the rewritten texts in place.
    EXPECT_EQ(dlg->Tag, QString());
    EXPECT_EQ(dlg->TextBox("tMotionTimes_Attention")->text(), "7");
    EXPECT_EQ(dlg->TextBox("tSeconds_KeepAttention")->text(), "4");
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.boxes.boxes[0].text, Tip("tEdgeDetectLevel"));
    // Cancel rejects without saving, so written stays empty.
    dlg->btnCancel_Click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(dlg->Tag, QString());
    EXPECT_TRUE(w.store.written.empty());
}

TEST(MotionParsOk, EnterIsOkAndEscapeAndTheCloseBoxAreCancel) {
    ParsWorld w;
    w.store.Put("VerifyMore", "0");
    {
        auto dlg = w.Open();
        dlg->show();
        // Escape rejects the dialog and hides it.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dlg.get(), &esc);
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_FALSE(dlg->isVisible());
    }
    {
        auto dlg = w.Open();
        dlg->show();
        // Closing from the window's close box leaves Tag empty and hides the dialog.
        dlg->close();
        EXPECT_EQ(dlg->Tag, QString());
        EXPECT_FALSE(dlg->isVisible());
    }
    EXPECT_TRUE(w.store.written.empty());
    {
        auto dlg = w.Open();
        dlg->show();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return sent to a check box still triggers btnOK, the default button, and saves all 35
        // entries.
        QApplication::sendEvent(dlg->CheckBox("chkVerifyMore"), &enter);
        EXPECT_EQ(dlg->Tag, "OK");
        EXPECT_EQ(w.store.written.size(), 35u);
    }
}

TEST(MotionParsOk, AStoreThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    ParsWorld w;
    w.store.Put("VerifyMore", "0");
    // The commit throws after every key has gone into the batch.
    w.store.failCommit = true;
    auto dlg = w.Open();
    dlg->show();
    // OK shows the AppError with its description as text, its source as title and the critical
    // icon; Tag stays empty and the dialog stays shown.
    dlg->btnOK_Click();
    EXPECT_EQ(dlg->Tag, QString());
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.boxes.boxes[0].text, "Cannot write Tarnwick.ini: disk full");
    EXPECT_EQ(w.boxes.boxes[0].title, "Settings");
    EXPECT_EQ(w.boxes.boxes[0].icon, MsgIcon::Critical);
}

TEST(MotionParsButtons, TestSoundSoundsOnceAndCountsAsTested) {
    ParsWorld w;
    auto dlg = w.Open();
    // One click rings the bell once through the Bell callback and sets SoundTested.
    dlg->Button("btnTestSound")->click();
    EXPECT_EQ(w.sound.bells, 1);
    EXPECT_TRUE(dlg->SoundTested);
    // A new opening clears it.
    dlg->Form_Load();
    EXPECT_FALSE(dlg->SoundTested);
}

TEST(MotionParsButtons, CompressionSetsTheFlagAndOpensTheDialog) {
    ParsWorld w;
    auto dlg = w.Open();
    // The click both sets compressionOpened and calls the compression callback once.
    dlg->Button("btnCompression")->click();
    EXPECT_TRUE(w.compressionOpened);
    EXPECT_EQ(w.compressionDialogs, 1);
}

TEST(MotionParsButtons, BrowseRunsSetCaptureFileOnlyForOneFile) {
    ParsWorld w;
    auto dlg = w.Open();
    // In file mode the button calls the setter, and the box then shows the path the setter stored.
    dlg->Button("btnCaptureBrowse")->click();
    EXPECT_EQ(w.setCaptureFileCalls, 1);
    EXPECT_EQ(dlg->TextBox("tCaptureTarget")->text(), "/tmp/new capture.avi");

    // Choosing folder mode alone switches the button's caption; a click then leaves the setter
    // uncalled.
    dlg->Option("opCaptureType(1)")->setChecked(true);
    EXPECT_EQ(dlg->Button("btnCaptureBrowse")->text(), U("Выбор каталога ..."));
    dlg->Button("btnCaptureBrowse")->click();
    EXPECT_EQ(w.setCaptureFileCalls, 1);
}

}  // namespace
}  // namespace tarnwick
