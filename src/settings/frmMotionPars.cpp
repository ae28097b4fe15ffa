/*
 * Builds a modal dialog from the MotionParsControls table of frames, labels, text boxes, check
 * boxes, option pairs and buttons. Each control is placed by converting the table's twips to
 * pixels, with one common scale grown until every caption fits. The MotionKeys table drives both
 * Load_ValuesFromRegistry and Save_ValuesToRegistry, mapping each key to its control by encoding.
 * Check-box and option changes run ApplyRule, which enables or disables the dependent boxes and
 * frames. OK runs ValuesAreValid, then writes all keys in one batch and sets Tag to "OK".
 */
#include "settings/frmMotionPars.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOption>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/AppError.h"
#include "platform/CommandGuard.h"
#include "platform/MessageBoxes.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"
#include "platform/WindowMetrics.h"
#include "settings/MotionParsControls.h"
#include "settings/MotionSettings.h"

namespace tarnwick {

namespace {

// The captions' point size; the family is the application's default UI font.
constexpr double kPointSize = 8.25;
// The geometry grows in these steps until every caption fits.
constexpr double kScaleStep = 0.02;
// The scale loop stops here even when some caption still does not fit, so the dialog grows to
// about three times the table's size at most.
constexpr double kLargestScale = 3.0;
// Error number of a refused value (the description is the box's tooltip).
constexpr std::int32_t kErrRefusedValue = 380;
// Error number of a box limit that cannot be computed (frame width 0).
constexpr std::int32_t kErrDivisionByZero = 11;

// The explicit length means the table's string_view needs no terminating null.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A caption or tooltip of the table in the user's language.
QString Translated(std::string_view source) {
    // An empty source yields an empty QString instead of a lookup with an empty key.
    if (source.empty()) return {};
    const QByteArray text(source.data(), static_cast<qsizetype>(source.size()));
    // QByteArray supplies the null-terminated copy that translate needs, which a string_view does
    // not guarantee.
    return QCoreApplication::translate(kMotionParsTextContext, text.constData());
}

QFont UiFont(bool bold, bool italic) {
    QFont font = QApplication::font();
    // Every attribute set here, so that a frame's bold italic never reaches its contents.
    font.setFamilies(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    font.setPointSizeF(kPointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(false);
    return font;
}

// The control a key row edits: "t" text boxes, "chk" check boxes, "op" option pairs.
QString ControlNameOf(const MotionKey& row) {
    switch (row.encoding) {
        case Encoding::CheckBox:
            return QStringLiteral("chk") + KeyName(row);
        case Encoding::OptionPair:
            return QStringLiteral("op") + KeyName(row);
        case Encoding::Number:
        case Encoding::FreeText:
            break;
    }
    // Number and FreeText keys use the "t" prefix; for example, key X maps to control "tX".
    return QStringLiteral("t") + KeyName(row);
}

QString FirstOption(const QString& pair) {
    // The two buttons of a pair are named pair+"(0)" and pair+"(1)"; BuildControls relies on the
    // "(0)" suffix to check the first one initially.
    return pair + QStringLiteral("(0)");
}
QString SecondOption(const QString& pair) {
    return pair + QStringLiteral("(1)");
}

// Limits what is typed in, never what the program puts in: a stored text longer than the
// box shows whole, as it is stored.
class MaxLengthValidator : public QValidator {
public:
    MaxLengthValidator(int maxLength, QObject* parent) : QValidator(parent), max_(maxLength) {}
    State validate(QString& input, int&) const override {
        // Only Acceptable or Invalid is returned, so a keystroke that would pass the limit is
        // refused outright.
        return input.size() <= max_ ? Acceptable : Invalid;
    }

private:
    int max_;
};

// A text box that selects its whole text whenever it gets the focus (after the edit's own
// focus handling, which would otherwise place the cursor).
class SelectingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool selectOnFocus = true;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        // Selecting after the base handler overrides the cursor position that the handler set.
        if (selectOnFocus) setSelection(0, static_cast<int>(text().size()));
    }
};

void SelectAllText(QLineEdit* t) {
    t->setSelection(0, static_cast<int>(t->text().size()));
}

// Room a control needs for its caption, in pixels, measured with the style and the font.
struct Need {
    int width = 0;
    int height = 0;
};

}  // namespace

// A partially checked box counts as ticked; only Unchecked gives false.
bool IsTicked(const QCheckBox* box) {
    return box->checkState() != Qt::Unchecked;
}

frmMotionPars::frmMotionPars(MotionParsContext context, QWidget* owner)
    : QDialog(owner), ctx_(std::move(context)) {
    setWindowTitle(Translated(kMotionParsCaption));
    // With CustomizeWindowHint, only the listed title, system menu and close button appear, with
    // no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(false);
    setFont(UiFont(false, false));
    if (owner != nullptr) setWindowIcon(owner->windowIcon());
    // Twips per pixel are measured on the owner when there is one, otherwise on the dialog itself.
    tppX_ = TwipsPerPixelX(owner != nullptr ? *owner : *this);
    tppY_ = TwipsPerPixelY(owner != nullptr ? *owner : *this);
    // BuildControls must come first, because PlaceControls looks every control up by name and
    // measures it with its own font.
    BuildControls();
    PlaceControls();
}

frmMotionPars::~frmMotionPars() = default;

// ---------------------------------------------------------------------------------------------
// Building

void frmMotionPars::BuildControls() {
    // Focusable controls are collected in table order and chained into the tab order at the end.
    QList<QWidget*> tabOrder;
    for (const ControlEntry& entry : MotionParsControls()) {
        const QString name = Utf8(entry.name);
        // The parent is looked up among the controls built so far, so the table must list each
        // frame before the controls inside it.
        QWidget* parent = entry.parent.empty() ? this : controls_.value(Utf8(entry.parent));
        const QString caption = Translated(entry.caption);
        QWidget* w = nullptr;
        switch (entry.kind) {
            case CtlKind::Frame:
                w = new QGroupBox(caption, parent);
                break;
            case CtlKind::Label: {
                auto* label = new QLabel(caption, parent);
                label->setWordWrap(true);
                label->setAlignment(
                    ((entry.details & kAlignRight) ? Qt::AlignRight : Qt::AlignLeft) |
                    Qt::AlignTop);
                w = label;
                break;
            }
            case CtlKind::TextBox: {
                auto* box = new SelectingLineEdit(parent);
                // Every text box selects its text on focus, except tLumaMinDelta.
                box->selectOnFocus = name != QLatin1String("tLumaMinDelta");
                if (entry.maxLength > 0)
                    box->setValidator(new MaxLengthValidator(entry.maxLength, box));
                if (entry.details & kAlignRight)
                    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (entry.details & kAlwaysDisabled) box->setEnabled(false);
                w = box;
                tabOrder.append(box);
                break;
            }
            case CtlKind::CheckBox: {
                auto* box = new QCheckBox(caption, parent);
                // Every check box starts ticked; Load_ValuesFromRegistry later sets its stored
                // state.
                box->setCheckState(Qt::Checked);
                if (entry.details & kBoxRight) box->setLayoutDirection(Qt::RightToLeft);
                // Using stateChanged means that a state set by code, for instance while loading,
                // also runs the box's rule.
                connect(box, &QCheckBox::stateChanged, this, [this, name] { ApplyRule(name); });
                // A greyed box that the user clicks becomes an ordinary two-state box again.
                connect(box, &QCheckBox::clicked, box, [box] {
                    // clicked arrives after the state has changed, so a click that leaves the box
                    // checked or unchecked drops the tristate mode and later clicks only toggle
                    // two states.
                    if (box->isTristate() && box->checkState() != Qt::PartiallyChecked) {
                        box->setTristate(false);
                    }
                });
                w = box;
                tabOrder.append(box);
                break;
            }
            case CtlKind::Option: {
                auto* option = new QRadioButton(caption, parent);
                option->setChecked(name.endsWith(QLatin1String("(0)")));
                // The pair name is the text before "(", for example "opSoundType(1)" gives
                // "opSoundType", so both buttons of a pair run the same rule.
                const QString pair = name.left(name.indexOf(QLatin1Char('(')));
                connect(option, &QRadioButton::toggled, this, [this, pair] { ApplyRule(pair); });
                w = option;
                tabOrder.append(option);
                break;
            }
            case CtlKind::Button: {
                auto* button = new QPushButton(caption, parent);
                if (entry.details & kDefault) button->setDefault(true);
                w = button;
                tabOrder.append(button);
                break;
            }
        }
        w->setObjectName(name);
        // kBoldItalic implies bold as well as italic.
        w->setFont(UiFont((entry.details & kBold) || (entry.details & kBoldItalic),
                          (entry.details & kBoldItalic) != 0));
        if (!entry.tooltip.empty()) w->setToolTip(Translated(entry.tooltip));
        if (entry.details & kHidden) w->setVisible(false);
        // controls_ is keyed by object name; every later lookup, including PlaceControls and the
        // rules, goes through it.
        controls_.insert(name, w);
    }

    // Numeric text boxes keep their fallback text, the key's dialog default, in their Tag.
    for (const MotionKey& row : MotionKeys()) {
        if (row.encoding != Encoding::Number) continue;
        // FallbackText reads this Tag back when a disabled box holds an unacceptable value.
        TextBox(ControlNameOf(row))->setProperty("Tag", DialogDefault(row));
    }

    // Links each focusable control to the next one in table order.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Each button is a command of its own: what fails in it (the compression dialog's store) is
    // shown here, and the dialog stays open.
    auto onClick = [this](const char* button, void (frmMotionPars::*handler)()) {
        connect(Button(QLatin1String(button)), &QPushButton::clicked, this, [this, handler] {
            RunCommand(ctx_.messages, [this, handler] { (this->*handler)(); });
        });
    };
    onClick("btnOK", &frmMotionPars::btnOK_Click);
    onClick("btnCancel", &frmMotionPars::btnCancel_Click);
    onClick("btnTestSound", &frmMotionPars::btnTestSound_Click);
    onClick("btnCompression", &frmMotionPars::btnCompression_Click);
    onClick("btnCaptureBrowse", &frmMotionPars::btnCaptureBrowse_Click);
}

QRect frmMotionPars::PixelRect(const ControlEntry& entry, double scale) const {
    auto px = [scale](int twips, double tpp) {
        // Pixels are twips times scale over twips per pixel, rounded half to even; for example,
        // 1200 twips at 15 twips per pixel gives 80 px at scale 1.0 and 88 px at 1.1.
        return static_cast<int>(RoundHalfEven(twips * scale / tpp));
    };
    return QRect(px(entry.left, tppX_), px(entry.top, tppY_), px(entry.width, tppX_),
                 px(entry.height, tppY_));
}

// Whether every shown control's caption (or, for a text box, its longest number) fits the
// control's rectangle at `scale`, measured with the control's own font and the style.
bool frmMotionPars::FitsAt(double scale) const {
    for (const ControlEntry& entry : MotionParsControls()) {
        // Hidden controls take no part in the fit test, so their captions never force the scale
        // up.
        if (entry.details & kHidden) continue;
        const QWidget* w = controls_.value(Utf8(entry.name));
        const QRect r = PixelRect(entry, scale);
        const QFontMetrics fm(w->font());
        const QStyle* style = w->style();
        const QString caption = Translated(entry.caption);
        Need need;
        switch (entry.kind) {
            case CtlKind::Frame:
                // The frame's caption needs its text width plus two average character widths of
                // room.
                need.width = fm.horizontalAdvance(caption) + 2 * fm.averageCharWidth();
                need.height = fm.height();
                break;
            case CtlKind::Label: {
                // The width is fixed at the rectangle's and the height is left almost unbounded,
                // so the label fails only if its wrapped text grows taller or a single word is
                // wider.
                const QRect text = fm.boundingRect(QRect(0, 0, r.width(), 100000),
                                                   Qt::TextWordWrap | Qt::AlignLeft, caption);
                need.width = text.width();
                need.height = text.height();
                break;
            }
            case CtlKind::TextBox: {
                const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
                // The longest number a box takes; the long path boxes only need their height.
                need.width =
                    entry.maxLength <= 4
                        ? fm.horizontalAdvance(QString(entry.maxLength, QLatin1Char('0'))) +
                              2 * frame + 4 + 1
                        : 0;
                need.height = fm.height() + 2 * frame + 2;
                break;
            }
            case CtlKind::CheckBox:
            case CtlKind::Option: {
                const bool check = entry.kind == CtlKind::CheckBox;
                const int indicator = style->pixelMetric(
                    check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr,
                    w);
                const int indicatorHeight = style->pixelMetric(
                    check ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight,
                    nullptr, w);
                const int spacing = style->pixelMetric(
                    check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                    nullptr, w);
                need.width = indicator + spacing + fm.horizontalAdvance(caption) + 2;
                need.height = std::max(indicatorHeight, fm.height());
                break;
            }
            case CtlKind::Button: {
                const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
                const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
                need.width = fm.horizontalAdvance(caption) + margin + 2 * frame;
                need.height = fm.height() + 2 * frame;
                break;
            }
        }
        // The first control that does not fit fails the whole scale.
        if (need.width > r.width() || need.height > r.height()) return false;
    }
    return true;
}

// The geometry is the table's twips through the screen's twips per pixel. Where the font is
// wider than the one the table was drawn for, the whole geometry grows by one factor, so that
// the controls keep their places relative to each other.
void frmMotionPars::PlaceControls() {
    scale_ = 1.0;
    while (!FitsAt(scale_) && scale_ < kLargestScale) scale_ += kScaleStep;
    int right = 0;
    int bottom = 0;
    for (const ControlEntry& entry : MotionParsControls()) {
        const QRect r = PixelRect(entry, scale_);
        controls_.value(Utf8(entry.name))->setGeometry(r);
        // Only top-level controls set the outer extent, because children are positioned inside
        // their frame.
        if (entry.parent.empty()) {
            right = std::max(right, r.right() + 1);
            bottom = std::max(bottom, r.bottom() + 1);
        }
    }
    // The outer size, unless the controls reach beyond it (then they all stay in view).
    const int margin = static_cast<int>(RoundHalfEven(60 * scale_ / tppX_));
    const int width = std::max(
        static_cast<int>(RoundHalfEven(kMotionParsWidthTwips * scale_ / tppX_)), right + margin);
    const int height = std::max(
        static_cast<int>(RoundHalfEven(kMotionParsHeightTwips * scale_ / tppY_)), bottom + margin);
    resize(width, height);
    // The minimum size keeps every top-level control in view even when the window is shrunk.
    setMinimumSize(right + margin, bottom + margin);
}

void frmMotionPars::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The adjustment runs on the first show only, so later shows keep any size or position the
    // user chose.
    if (placedOnScreen_) return;
    placedOnScreen_ = true;
    // The outer size includes the window manager's frame, once there is one.
    const QRect frame = frameGeometry();
    const QSize margins = frame.size() - geometry().size();
    if (margins.width() > 0 || margins.height() > 0) {
        // The client size shrinks by the frame margins so that the outer window has the computed
        // size, but never below the minimum size.
        resize((size() - margins).expandedTo(minimumSize()));
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect centred = frameGeometry();
        // The whole frame is centred in the available area of the dialog's screen, or of the
        // primary screen.
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

QWidget* frmMotionPars::Control(const QString& name) const {
    // The result is null for an unknown name; the typed accessors below also give null when the
    // control is of another kind.
    return controls_.value(name);
}
QLineEdit* frmMotionPars::TextBox(const QString& name) const {
    return qobject_cast<QLineEdit*>(Control(name));
}
QCheckBox* frmMotionPars::CheckBox(const QString& name) const {
    return qobject_cast<QCheckBox*>(Control(name));
}
QRadioButton* frmMotionPars::Option(const QString& name) const {
    return qobject_cast<QRadioButton*>(Control(name));
}
QPushButton* frmMotionPars::Button(const QString& name) const {
    return qobject_cast<QPushButton*>(Control(name));
}
QGroupBox* frmMotionPars::Frame(const QString& name) const {
    return qobject_cast<QGroupBox*>(Control(name));
}
QLabel* frmMotionPars::Label(const QString& name) const {
    return qobject_cast<QLabel*>(Control(name));
}

QString frmMotionPars::FallbackText(const QLineEdit* t) {
    // Boxes without a Tag, which are all non-numeric boxes, give an empty string.
    return t->property("Tag").toString();
}

// ---------------------------------------------------------------------------------------------
// Enabling rules

void frmMotionPars::ApplyRule(const QString& trigger) {
    // A check box in an enabling pair enables its text box exactly while ticked (partial
    // included), and no other rule runs for it.
    for (const EnablingPair& pair : kEnablingPairs) {
        if (trigger == Utf8(pair.checkBox)) {
            TextBox(Utf8(pair.textBox))->setEnabled(IsTicked(CheckBox(trigger)));
            return;
        }
    }
    if (trigger == QLatin1String("chkDoSound")) {
        FrameRule(QStringLiteral("frDoSound"), IsTicked(CheckBox(trigger)));
        SoundTypeRule();
    } else if (trigger == QLatin1String("chkDoCapture")) {
        FrameRule(QStringLiteral("frDoCapture"), IsTicked(CheckBox(trigger)));
        // tCaptureTarget stays disabled whatever the frame's state, because the program fills it.
        TextBox(QStringLiteral("tCaptureTarget"))->setEnabled(false);
    } else if (trigger == QLatin1String("opSoundType")) {
        SoundTypeRule();
    } else if (trigger == QLatin1String("opCaptureType")) {
        CaptureTypeRule();
    }
}

// Applies to the frame and to each control whose table parent is that frame.
void frmMotionPars::FrameRule(const QString& frame, bool on) {
    Frame(frame)->setEnabled(on);
    for (const ControlEntry& entry : MotionParsControls()) {
        if (Utf8(entry.parent) == frame) Control(Utf8(entry.name))->setEnabled(on);
    }
}

void frmMotionPars::SoundTypeRule() {
    // While the sound frame is disabled, FrameRule's setting of the file controls stands.
    if (!Frame(QStringLiteral("frDoSound"))->isEnabled()) return;
    // The second option of opSoundType enables the file box and its button.
    const bool fromFile = Option(SecondOption(QStringLiteral("opSoundType")))->isChecked();
    TextBox(QStringLiteral("tSoundFile"))->setEnabled(fromFile);
    Button(QStringLiteral("btnSoundFile"))->setEnabled(fromFile);
}

void frmMotionPars::CaptureTypeRule() {
    const bool oneFile = Option(FirstOption(QStringLiteral("opCaptureType")))->isChecked();
    Button(QStringLiteral("btnCaptureBrowse"))
        ->setText(oneFile ? tr("Выбор файла ...") : tr("Выбор каталога ..."));
}

// ---------------------------------------------------------------------------------------------
// Opening, loading, saving

void frmMotionPars::Form_Load() {
    // Reset on each opening, so an earlier OK or sound test does not carry over.
    Tag.clear();
    SoundTested = false;
    Load_ValuesFromRegistry();
    TextBox(QStringLiteral("tCaptureTarget"))
        ->setText(ctx_.CaptureFileName ? ctx_.CaptureFileName() : QString());
}

void frmMotionPars::Load_ValuesFromRegistry() {
    for (const MotionKey& row : MotionKeys()) {
        const QString key = KeyName(row);
        const QString text =
            ctx_.settings.GetSetting(kAppTitle, kMotionSection, key, DialogDefault(row));
        const QString control = ControlNameOf(row);
        switch (row.encoding) {
            case Encoding::Number:
            case Encoding::FreeText:
                TextBox(control)->setText(text);
                break;
            case Encoding::CheckBox: {
                // A state change runs the box's rule, as a click would.
                const int state = CheckBoxStateFromText(text, key);
                // The text maps to a state as 2 to partial, 1 to checked and anything else to
                // unchecked.
                CheckBox(control)->setCheckState(state == 2   ? Qt::PartiallyChecked
                                                 : state == 1 ? Qt::Checked
                                                              : Qt::Unchecked);
                break;
            }
            case Encoding::OptionPair: {
                const bool second = SecondOptionFromText(text);
                Option(SecondOption(control))->setChecked(second);
                Option(FirstOption(control))->setChecked(!second);
                // Called directly because setChecked on a button that is already in that state
                // emits no toggled, so the rule might otherwise not run.
                ApplyRule(control);
                break;
            }
        }
    }
}

void frmMotionPars::Save_ValuesToRegistry() {
    // All 33 keys reach the store in one write, or none of them.
    SettingsBatch batch(ctx_.settings);
    for (const MotionKey& row : MotionKeys()) {
        const QString control = ControlNameOf(row);
        QString value;
        switch (row.encoding) {
            case Encoding::Number:
            case Encoding::FreeText:
                value = TextBox(control)->text();
                break;
            case Encoding::CheckBox: {
                const Qt::CheckState state = CheckBox(control)->checkState();
                // Uses the same 2/1/0 encoding that loading reads.
                value = state == Qt::PartiallyChecked ? QStringLiteral("2")
                        : state == Qt::Checked        ? QStringLiteral("1")
                                                      : QStringLiteral("0");
                break;
            }
            case Encoding::OptionPair:
                // The first option is saved as "0" and the second as "1".
                value = Option(FirstOption(control))->isChecked() ? QStringLiteral("0")
                                                                  : QStringLiteral("1");
                break;
        }
        ctx_.settings.SaveSetting(kAppTitle, kMotionSection, KeyName(row), value);
    }
    // Only reached when every SaveSetting returned, so a throw inside the loop leaves the batch
    // uncommitted.
    batch.Commit();
}

// ---------------------------------------------------------------------------------------------
// Validation

void frmMotionPars::VerifyTextBoxForType(QLineEdit* t, double vMin, double vMax,
                                         std::int32_t CnvType) {
    // 1. The box keeps the trimmed text whatever follows.
    const QString text = t->text().trimmed();
    t->setText(text);
    // 2. A parse that fails in any way counts as no value.
    std::optional<double> value;
    try {
        const std::optional<double> parsed = ParseLocaleNumber(text, ctx_.locale);
        // Type 5 keeps the fraction; any other type is rounded half to even and must fit an int32,
        // so "2.5" gives 2 and "3.5" gives 4.
        if (parsed && CnvType == 5) {
            value = parsed;
        } else if (parsed) {
            const double rounded = RoundHalfEven(*parsed);
            if (rounded >= std::numeric_limits<std::int32_t>::min() &&
                rounded <= std::numeric_limits<std::int32_t>::max()) {
                value = rounded;
            }
        }
    } catch (...) {
        value.reset();
    }
    // 3. Accepted: the canonical text of the value.
    if (value && vMin <= *value && *value <= vMax) {
        t->setText(CnvType == 5 ? CanonicalFloatText(*value, ctx_.locale)
                                : CanonicalIntegerText(static_cast<std::int64_t>(*value)));
        return;
    }
    // 4. A disabled box silently takes its fallback, unchecked.
    if (!t->isEnabled()) {
        t->setText(FallbackText(t));
        return;
    }
    // 5.
    t->setFocus();
    SelectAllText(t);
    // The tooltip becomes the message; ValuesAreValid catches the error and shows it.
    throw AppError(kErrRefusedValue, kValidationSource, t->toolTip().toStdString());
}

std::int32_t frmMotionPars::TextNumber(const QLineEdit* t) const {
    // Throws AppError, naming the box, when its text is not a locale integer that fits an int32.
    return ReadLocaleInteger(t->text(), ctx_.locale, IntWidth::Int32, t->objectName());
}

void frmMotionPars::CheckBoxLimit(QLineEdit* t, const QString& checkBoxName) {
    // 1. - 2.
    const std::int32_t size = std::max(ctx_.BoxWidth, ctx_.BoxHeight);
    if (ctx_.biWidth == 0) {
        throw AppError(kErrDivisionByZero, kValidationSource, tr("Деление на ноль").toStdString());
    }
    // The limit is a percentage of the frame width, using integer division: a 160×120 box with
    // biWidth 640 gives 160*100/640 = 25, so 24 passes and 25 is refused.
    const std::int32_t limit = size * 100 / ctx_.biWidth;
    // 3.
    const std::int32_t value =
        ReadLocaleInteger(t->text(), ctx_.locale, IntWidth::Int16, t->objectName());
    if (value < limit) return;
    t->setFocus();
    SelectAllText(t);
    // The check box's caption names the value in the message.
    const QString what = CheckBox(checkBoxName)->text();
    const QString text = tr("Максимальный размер объекта в окне слежения - %1% от ширины кадра.\n"
                            "Значение '%2...' должно быть меньше %1%")
                             .arg(QString::number(limit), what);
    throw AppError(kErrRefusedValue, kValidationSource, text.toStdString());
}

void frmMotionPars::ShowError(const QString& text, const QString& title) {
    ctx_.messages.show(text, title, MsgIcon::Critical, MsgButtons::Ok);
}

bool frmMotionPars::ValuesAreValid() {
    // Steps 1 to 20: the text boxes, each followed by its box limit where it has one.
    try {
        // The order of kValidationKeys decides which error appears; checking stops at the first
        // refused value.
        for (std::string_view key : kValidationKeys) {
            const MotionKey& row = *FindMotionKey(key);
            QLineEdit* box = TextBox(ControlNameOf(row));
            double vMax = row.maxValue;
            if (!row.maxFromKey.empty()) {
                // The upper bound is another box's current text, read as an integer; if that text
                // does not parse, the AppError is shown like any refusal.
                vMax = TextNumber(TextBox(ControlNameOf(*FindMotionKey(row.maxFromKey))));
            }
            // Single-typed keys are checked as floats (type 5), all others as integers (type 3).
            VerifyTextBoxForType(box, row.minValue, vMax, row.type == WorkingType::Single ? 5 : 3);
            if (!row.boxLimitWhileKey.empty()) {
                const QString check = ControlNameOf(*FindMotionKey(row.boxLimitWhileKey));
                // The box limit applies only while its check box is ticked, and a partial state
                // counts as ticked.
                if (IsTicked(CheckBox(check))) CheckBoxLimit(box, check);
            }
        }
    } catch (const AppError& e) {
        ShowError(QString::fromStdString(e.description()), Translated(kValidationSource));
        return false;
    } catch (const std::exception& e) {
        // Other standard exceptions are shown by their what() text under the same title.
        ShowError(QString::fromUtf8(e.what()), Translated(kValidationSource));
        return false;
    }

    // 21.
    const bool anyReaction =
        std::any_of(kReactionCheckBoxes.begin(), kReactionCheckBoxes.end(),
                    [this](std::string_view name) { return IsTicked(CheckBox(Utf8(name))); });
    // If no reaction check box is ticked, the dialog stays open and focus moves to
    // chkDetectEdgeArea.
    if (!anyReaction) {
        ctx_.messages.show(tr("Должен быть выбран хотя бы один способ реагирования"),
                           Translated(kValidationSource), MsgIcon::Warning, MsgButtons::Ok);
        CheckBox(QStringLiteral("chkDetectEdgeArea"))->setFocus();
        return false;
    }

    // 22.
    if (IsTicked(CheckBox(QStringLiteral("chkVerifyMore")))) {
        const QString title = tr("Дополнительная проверка");
        // Each No answer returns false, so the dialog stays open and nothing is saved.
        if (IsTicked(CheckBox(QStringLiteral("chkDoSound"))) && !SoundTested) {
            const MsgAnswer answer = ctx_.messages.show(
                tr("Не был тестирован звуковой сигнал.\n\nПродолжить без теста звука?"), title,
                MsgIcon::Question, MsgButtons::YesNo);
            if (answer == MsgAnswer::No) return false;
        }
        if (IsTicked(CheckBox(QStringLiteral("chkDoCapture"))) && !ctx_.CompressionDialogOpened) {
            const MsgAnswer answer = ctx_.messages.show(
                tr("Не было открыто окно установки формата сжатия видеозаписи.\n\n"
                   "Продолжить без сжатия видео?"),
                title, MsgIcon::Question, MsgButtons::YesNo);
            if (answer == MsgAnswer::No) return false;
        }
        // The information box comes after both confirmations, and only when neither was refused.
        ctx_.messages.show(tr("Во время работы датчика:\n\n"
                              "'Пробел' - сброс звукового сигнала\n"
                              "'ESC' - остановка датчика"),
                           tr("Дополнительная информация"), MsgIcon::Information, MsgButtons::Ok);
    }
    // 23.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void frmMotionPars::btnOK_Click() {
    // When validation fails, nothing is written and the dialog stays open.
    if (!ValuesAreValid()) return;
    try {
        Save_ValuesToRegistry();
    } catch (const AppError& e) {
        // The store could not be written: the dialog stays open and reports nothing as OK.
        ShowError(QString::fromStdString(e.description()), QString::fromStdString(e.source()));
        return;
    }
    // Tag becomes "OK" only after the batch is committed; Form_Load clears it on the next opening.
    Tag = QStringLiteral("OK");
    accept();
}

void frmMotionPars::btnCancel_Click() {
    reject();
}

void frmMotionPars::btnTestSound_Click() {
    // Counts as tested even when no SoundAlarm callback is set.
    SoundTested = true;
    if (ctx_.SoundAlarm) ctx_.SoundAlarm();
}

void frmMotionPars::btnCompression_Click() {
    // The flag is set even when no dialog callback exists, which silences the compression question
    // in ValuesAreValid.
    ctx_.CompressionDialogOpened = true;
    if (ctx_.VideoCompressionDialog) ctx_.VideoCompressionDialog();
}

void frmMotionPars::btnCaptureBrowse_Click() {
    // In folder mode the button does nothing.
    if (!Option(FirstOption(QStringLiteral("opCaptureType")))->isChecked()) return;
    try {
        if (ctx_.SetCaptureFile) ctx_.SetCaptureFile();
    } catch (const AppError& e) {
        ShowError(QString::fromStdString(e.description()), QString::fromStdString(e.source()));
    }
    // The target box is refreshed even after a failed choice, so it always shows what
    // CaptureFileName returns.
    TextBox(QStringLiteral("tCaptureTarget"))
        ->setText(ctx_.CaptureFileName ? ctx_.CaptureFileName() : QString());
}

}  // namespace tarnwick
