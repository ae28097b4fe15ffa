/*
 * A table, fixed at compile time, of every control on the frmMotionPars dialog in layout order:
 * name, kind, the frame holding it (empty on the dialog itself), caption, position, size, text
 * length limit, display details and tooltip. QT_TRANSLATE_NOOP only marks the captions and
 * tooltips for translation under the frmMotionPars context, so the table holds the untranslated
 * texts. Three frames group the controls (frMotion, frDoSound and frDoCapture); the two check
 * boxes between them and the bottom row belong to the dialog itself. ControlsAreConsistent checks
 * names and frame order when the code is compiled, and MotionParsControls hands the table out.
 */
#include "settings/MotionParsControls.h"

namespace tarnwick {

namespace {

using K = CtlKind;

// Tooltips that several controls share.
constexpr std::string_view kNeighboursTip = QT_TRANSLATE_NOOP(
    "tarnwick::frmMotionPars",
    "От 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть "
    "все 4 соседних)");
// Shared by the labels of the edge and luma level fields, Label4 and Label16; the text boxes
// beside them carry their own longer tooltips.
constexpr std::string_view kLevelTip = QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 2 до 255");
// Shared by the two area check boxes and the four percent labels that follow the percent fields.
constexpr std::string_view kPercentTip =
    QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 0 до 99%");
// Used by the two size check boxes only; kNeighboursTip above is used by the three neighbour-count
// labels.
constexpr std::string_view kSizePercentTip = QT_TRANSLATE_NOOP(
    "tarnwick::frmMotionPars", "От 0 до 99%, но меньше ширины и высоты области слежения в %%");

// clang-format off
constexpr std::array<ControlEntry, kMotionParsControlCount> kControls{{
    // name, kind, frame, caption, left, top, width, height (twips), max length, details, tooltip
    {"frMotion", K::Frame, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", " Параметры активизации датчика движения "), 60, 0, 8295, 4095, 0, kBoldItalic, ""},
    // Row 1
    {"Label1", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Количество реакций подряд для активизации"), 120, 300, 2175, 375, 0, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 1 до 99 реакций подряд")},
    {"tMotionTimes_Attention", K::TextBox, "frMotion", "", 2400, 360, 375, 285, 2, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Количество реакций подряд для активизации: от 1 до 99")},
    {"Label2", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Задержка сброса активности, сек."), 3000, 300, 1455, 375, 0, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 1 до 999 секунд")},
    {"tSeconds_KeepAttention", K::TextBox, "frMotion", "", 4500, 360, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Задержка сброса активности: от 1 до 999 секунд")},
    {"Label5", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Гамма коэффициент видеосигнала"), 5880, 300, 1635, 375, 0, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Гамма коэффициент видеокамеры или источника сигнала: от 0,1 до 10; 1- если гамма не учитывать")},
    {"tVideoGamma", K::TextBox, "frMotion", "", 7620, 360, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Гамма видеосигнала: от 0,1 до 10; 1- если гамма не учитывать; точка или запятая определяется настройками Windows")},
    // Row 2
    {"Label4", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Перепад уровня контура"), 120, 900, 1935, 195, 0, kPlain, kLevelTip},
    {"tEdgeDetectLevel", K::TextBox, "frMotion", "", 2100, 840, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Перепад уровня контура: от 2 до 255")},
    {"chkEdgeLevelRelative", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "пропорционален максимальной яркости области"), 2520, 900, 4095, 195, 0, kBoxRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Если включено, перепад уровня контура уменьшается пропорционально максимальной яркости в области слежения относительно уровня 255 - увеличивает чувствительность к контурам при тёмном изображении")},
    {"Label6", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", ", но не менее"), 6660, 900, 1035, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 2 до 255, но меньше либо равен перепаду уровня контура")},
    {"tEdgeDetectMinLevel", K::TextBox, "frMotion", "", 7740, 840, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Минимальный перепад уровня контура: от 2 до 255, но меньше либо равен перепаду уровня контура")},
    // Row 3
    {"Label16", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Перепад уровня яркости"), 120, 1200, 1935, 195, 0, kPlain, kLevelTip},
    {"tLumaDetectLevel", K::TextBox, "frMotion", "", 2100, 1140, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Перепад уровня яркости: от 2 до 255")},
    {"chkLumaLevelRelative", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "пропорционален максимальной яркости области"), 2520, 1200, 4095, 195, 0, kBoxRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Если включено, перепад уровня яркости уменьшается пропорционально максимальной яркости в области слежения относительно уровня 255 - увеличивает чувствительность к перепаду яркости при тёмном изображении")},
    {"Label15", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", ", но не менее"), 6660, 1200, 1035, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 2 до 255, но меньше либо равен перепаду уровня яркости")},
    {"tLumaDetectMinLevel", K::TextBox, "frMotion", "", 7740, 1140, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Минимальный перепад уровня яркости: от 2 до 255, но меньше либо равен перепаду уровня яркости")},
    // Rows 4 to 6
    {"Label11", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Оставлять только точки контура с количеством соседних точек большим либо равным"), 120, 1560, 7215, 195, 0, kPlain, kNeighboursTip},
    {"tEdgePointsAround", K::TextBox, "frMotion", "", 7320, 1500, 255, 285, 1, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Количество соседних точек контура: от 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)")},
    {"Label12", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Оставлять только точки изменения контура с количеством соседних большим либо равным"), 120, 1860, 7155, 195, 0, kPlain, kNeighboursTip},
    {"tEdgeDiffPointsAround", K::TextBox, "frMotion", "", 7320, 1800, 255, 285, 1, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Количество соседних точек изменения контура: от 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)")},
    {"Label17", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Оставлять только точки изменения яркости с количеством соседних большим либо равным"), 120, 2160, 7155, 195, 0, kPlain, kNeighboursTip},
    {"tLumaDiffPointsAround", K::TextBox, "frMotion", "", 7320, 2100, 255, 285, 1, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Количество соседних точек изменения яркости: от 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)")},
    // Rows 7 to 11
    {"chkDetectEdgeArea", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Реагировать на изменения контуров общей площадью более"), 120, 2520, 4995, 195, 0, kPlain, kPercentTip},
    {"tPerCents_EdgeAreaDetect", K::TextBox, "frMotion", "", 5160, 2460, 375, 285, 2, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Изменения контуров общей площадью более: от 0 до 99% площади области слежения")},
    {"Label8", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "% от площади области слежения"), 5580, 2520, 2595, 195, 0, kPlain, kPercentTip},
    {"chkDetectEdgeSize", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Реагировать на изменения контура высотой или шириной более"), 120, 2820, 5235, 195, 0, kPlain, kSizePercentTip},
    {"tPerCents_EdgeSizeDetect", K::TextBox, "frMotion", "", 5400, 2760, 375, 285, 2, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Изменения контура высотой или шириной более: от 0 до 99% ширины всего кадра, но меньше ширины и высоты области слежения в %%")},
    {"Label9", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "% от ширины всего кадра"), 5820, 2820, 1995, 195, 0, kPlain, kPercentTip},
    {"chkDetectLumaArea", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Реагировать на изменения яркости общей площадью более"), 120, 3120, 4995, 195, 0, kPlain, kPercentTip},
    {"tPerCents_LumaAreaDetect", K::TextBox, "frMotion", "", 5100, 3060, 375, 285, 2, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Изменения яркости общей площадью более: от 0 до 99% площади области слежения")},
    {"Label14", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "% от площади области слежения"), 5520, 3120, 2595, 195, 0, kPlain, kPercentTip},
    {"chkDetectLumaSize", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Реагировать на изменения яркости высотой или шириной более"), 120, 3420, 5295, 195, 0, kPlain, kSizePercentTip},
    {"tPerCents_LumaSizeDetect", K::TextBox, "frMotion", "", 5400, 3360, 375, 285, 2, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Изменения яркости высотой или шириной более: от 0 до 99% ширины всего кадра, но меньше ширины и высоты области слежения в %%")},
    {"Label13", K::Label, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "% от ширины всего кадра"), 5820, 3420, 1995, 195, 0, kPlain, kPercentTip},
    {"chkDetectLumaMinDelta", K::CheckBox, "frMotion", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Реагировать если размах яркости изображения в области слежения меньше"), 120, 3720, 6255, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 1 до 255")},
    {"tLumaMinDelta", K::TextBox, "frMotion", "", 6420, 3660, 375, 285, 3, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Минимально допустимый размах яркости в области слежения: от 1 до 255")},
    // Between the frames
    {"chkDoSound", K::CheckBox, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Звуковая сигнализация активности"), 120, 4140, 3735, 255, 0, kBold, ""},
    {"chkDoCapture", K::CheckBox, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Видеозапись активности"), 4320, 4140, 2715, 255, 0, kBold, ""},
    // Sound
    {"frDoSound", K::Frame, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", " Параметры звуковой сигнализации "), 60, 4440, 4100, 2115, 0, kBoldItalic, ""},
    {"opSoundType(0)", K::Option, "frDoSound", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Встроенный звук"), 120, 360, 1995, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Стандартный звуковой сигнал, возможный без звуковой карты")},
    {"opSoundType(1)", K::Option, "frDoSound", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Звук из файла"), 120, 660, 1635, 195, 0, kHidden, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Звук из выбранного файла")},
    {"Label7", K::Label, "frDoSound", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Повторять звук каждые, сек."), 2280, 420, 1275, 435, 0, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 0 (повторять непрерывно) до 60 секунд")},
    {"tSeconds_RepeatSound", K::TextBox, "frDoSound", "", 3600, 480, 375, 285, 2, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Повторять звук каждые: от 0 (повторять непрерывно) до 99 секунд")},
    {"btnSoundFile", K::Button, "frDoSound", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Выбор файла ..."), 120, 1020, 1395, 315, 0, kHidden, ""},
    {"btnTestSound", K::Button, "frDoSound", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Тест сигнализации"), 2280, 1020, 1695, 315, 0, kPlain, ""},
    {"tSoundFile", K::TextBox, "frDoSound", "", 120, 1380, 3855, 285, 255, kHidden, ""},
    {"Label10", K::Label, "frDoSound", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Выключать сигнализацию через, сек."), 120, 1800, 2955, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 0 (выключать сразу) до через 9999 секунд")},
    {"tSeconds_KeepSound", K::TextBox, "frDoSound", "", 3060, 1740, 495, 285, 4, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Выключать сигнализацию через: от 0 (выключать сразу) до через 9999 секунд")},
    // Recording
    {"frDoCapture", K::Frame, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", " Параметры видеозаписи "), 4260, 4440, 4100, 2115, 0, kBoldItalic, ""},
    {"opCaptureType(0)", K::Option, "frDoCapture", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Перезаписывать файл"), 120, 360, 2055, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Каждая активность перезаписывается в выбранный файл (заменяет предыдущую)")},
    {"opCaptureType(1)", K::Option, "frDoCapture", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Создавать новый файл"), 120, 660, 2115, 195, 0, kHidden, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Активности записываются в отдельные файлы в выбранном каталоге")},
    {"Label3", K::Label, "frDoCapture", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Частота записи кадр./сек."), 2220, 420, 1335, 435, 0, kAlignRight, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "От 1 до 30 кадров в секунду")},
    {"tFPS_Capture", K::TextBox, "frDoCapture", "", 3600, 480, 375, 285, 2, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Частота записи: от 1 до 30 кадров в секунду")},
    {"btnCaptureBrowse", K::Button, "frDoCapture", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Выбор каталога ..."), 120, 1020, 1575, 315, 0, kPlain, ""},
    {"btnCompression", K::Button, "frDoCapture", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Формат сжатия записи ..."), 1800, 1020, 2175, 315, 0, kPlain, ""},
    {"tCaptureTarget", K::TextBox, "frDoCapture", "", 120, 1380, 3855, 285, 255, kAlwaysDisabled, ""},
    {"chkCaptureRestorePreview", K::CheckBox, "frDoCapture", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Восстанавливать режим Preview после записи"), 120, 1800, 3915, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Включить, если после остановки записи активности изображение замирает")},
    // Bottom row
    {"chkVerifyMore", K::CheckBox, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Дополнительные предупреждения и информация"), 240, 6780, 4155, 195, 0, kPlain, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Разрешает предупреждения о выполнении необязательных, но полезных действий")},
    {"btnOK", K::Button, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "OK"), 5820, 6780, 1095, 375, 0, kDefault, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Запомнить параметры и запустить датчик")},
    {"btnCancel", K::Button, "", QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Отмена"), 7140, 6780, 1095, 375, 0, kCancel, QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Не запоминать параметры и не запускать датчик")},
}};
// clang-format on

// A frame's row comes before the rows inside it, and names are unique.
constexpr bool ControlsAreConsistent() {
    // For each entry, its name must not occur elsewhere in the table, and the frame it names must
    // be listed before it.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        for (std::size_t j = 0; j < kControls.size(); ++j) {
            // Every pair is compared both ways, so a duplicate is found wherever its two copies
            // sit; this quadratic work is done by the compiler.
            if (i != j && kControls[i].name == kControls[j].name) return false;
        }
        // Entries placed on the dialog itself, the three frames among them, have no frame to
        // check.
        if (kControls[i].parent.empty()) continue;
        bool frameBefore = false;
        for (std::size_t j = 0; j < i; ++j) {
            // Only earlier entries of kind Frame count, so an entry fails when it names a later
            // frame, a name not in the table, or a control that is not a frame.
            if (kControls[j].name == kControls[i].parent && kControls[j].kind == K::Frame) {
                frameBefore = true;
            }
        }
        if (!frameBefore) return false;
    }
    return true;
}
// A table edit that breaks either rule stops the build with this message.
static_assert(ControlsAreConsistent(), "a control names a frame that comes after it, or twice");

}  // namespace

const std::array<ControlEntry, kMotionParsControlCount>& MotionParsControls() {
    // Returns the table itself by reference; it has static storage, so the reference stays valid
    // while the program runs. Hidden entries (kHidden) and the always-disabled tCaptureTarget are
    // part of it, and every control that is not a text box has a length limit of 0.
    return kControls;
}

}  // namespace tarnwick
