// The controls of the motion parameters dialog as one table: name, kind, frame, caption,
// position and size in twips, maximum length, alignment and other details, tooltip. The dialog
// builds itself by walking the table; which key a control edits, its fallback text and its
// bounds come from the key table of MotionSettings.h, never from here. Captions and tooltips are
// the Russian source texts; the dialog shows them translated in kMotionParsTextContext.
#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <string_view>

namespace tarnwick {

enum class CtlKind { Frame, Label, TextBox, CheckBox, Option, Button };

// Details of a control, as bits.
enum CtlDetail : std::uint32_t {
    kPlain = 0,
    kAlignRight = 1u << 0,     // label or text box: text right-aligned
    kBoxRight = 1u << 1,       // check box: the box right of its caption
    kHidden = 1u << 2,         // never shown
    kBold = 1u << 3,           // caption bold
    kBoldItalic = 1u << 4,     // caption bold italic
    kDefault = 1u << 5,        // the default button (Enter)
    kCancel = 1u << 6,         // the cancel button (Esc)
    kAlwaysDisabled = 1u << 7  // a text box that only shows its text
};

struct ControlEntry {
    std::string_view name;  // the control's name; an option of a pair is "opSoundType(0)"
    CtlKind kind;
    std::string_view parent;       // the frame that holds it; empty: the dialog's client area
    std::string_view caption;      // UTF-8 source text; blanks at either end are part of it
    int left, top, width, height;  // twips, relative to the parent
    int maxLength;                 // text boxes: the most characters typed in; 0 none
    std::uint32_t details;         // CtlDetail bits
    std::string_view tooltip;      // UTF-8 source text; empty: none
};

inline constexpr int kMotionParsControlCount = 61;

// The translation context of the dialog's texts, the table's included.
inline constexpr const char* kMotionParsTextContext = "tarnwick::frmMotionPars";

// Rows in tab order: the frames and their contents top to bottom, left to right. A frame's
// row comes before the rows of the controls it holds.
const std::array<ControlEntry, kMotionParsControlCount>& MotionParsControls();

// The dialog's caption and its outer size in twips.
inline constexpr std::string_view kMotionParsCaption =
    QT_TRANSLATE_NOOP("tarnwick::frmMotionPars",
                      "Параметры датчика движения, звукового сигнала и записи активностей");
inline constexpr int kMotionParsWidthTwips = 8415;
inline constexpr int kMotionParsHeightTwips = 7350;

// Validation, in the order of its steps: each key's text box is checked against the bounds of
// its key row (a dependent maximum from `maxFromKey`); a row with `boxLimitWhileKey` is
// followed by the watch box limit check while that check box is ticked.
inline constexpr std::array<std::string_view, 18> kValidationKeys{"MotionTimes_Attention",
                                                                  "Seconds_KeepAttention",
                                                                  "VideoGamma",
                                                                  "EdgeDetectLevel",
                                                                  "EdgeDetectMinLevel",
                                                                  "LumaDetectLevel",
                                                                  "LumaDetectMinLevel",
                                                                  "EdgePointsAround",
                                                                  "EdgeDiffPointsAround",
                                                                  "LumaDiffPointsAround",
                                                                  "PerCents_EdgeAreaDetect",
                                                                  "PerCents_EdgeSizeDetect",
                                                                  "PerCents_LumaAreaDetect",
                                                                  "PerCents_LumaSizeDetect",
                                                                  "LumaMinDelta",
                                                                  "Seconds_RepeatSound",
                                                                  "FPS_Capture",
                                                                  "Seconds_KeepSound"};

// The reaction check boxes, of which at least one must be ticked.
inline constexpr std::array<std::string_view, 5> kReactionCheckBoxes{
    "chkDetectEdgeArea", "chkDetectEdgeSize", "chkDetectLumaArea", "chkDetectLumaSize",
    "chkDetectLumaMinDelta"};

// Check boxes whose rule enables one text box exactly while they are ticked.
struct EnablingPair {
    std::string_view checkBox;
    std::string_view textBox;
};
inline constexpr std::array<EnablingPair, 7> kEnablingPairs{{
    {"chkEdgeLevelRelative", "tEdgeDetectMinLevel"},
    {"chkLumaLevelRelative", "tLumaDetectMinLevel"},
    {"chkDetectEdgeArea", "tPerCents_EdgeAreaDetect"},
    {"chkDetectEdgeSize", "tPerCents_EdgeSizeDetect"},
    {"chkDetectLumaArea", "tPerCents_LumaAreaDetect"},
    {"chkDetectLumaSize", "tPerCents_LumaSizeDetect"},
    {"chkDetectLumaMinDelta", "tLumaMinDelta"},
}};

}  // namespace tarnwick
