/*
 * Describes the main window's menus as one compile-time table, row by row in display order: each
 * row gives an object name, a kind (menu, item, check item, separator or the driver row), a
 * caption, a shortcut, the frmMain handler it runs, the states it acts in and how it starts.
 * QT_TRANSLATE_NOOP does not translate; it leaves the Russian source text in the table and only
 * marks it under the context "tarnwick::MainMenus" for the translation tools. MenusAreConsistent
 * checks the table while compiling, and MainMenuTable hands it out by reference.
 */
#include "mainwindow/MainMenus.h"

#include <QtGlobal>

#include "mainwindow/frmMain.h"

namespace tarnwick {

namespace {

using R = MenuRow;
using F = frmMain;

// Sixteen blanks between the detector's caption and its keys, six for the views'.
constexpr std::string_view kMonitorCaption =
    QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Датчик движения                ENTER/ESC");
// The key hints are part of the translatable text of both captions, so a translation keeps the
// hint and the blanks before it itself; the mnuMonitor and mnuFramesShow rows take these
// constants.
constexpr std::string_view kFramesShowCaption =
    QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Показать &Окна датчика      ESC");

// Everything outside the detector menu is hidden while the detector runs, so it acts only while
// the detector is stopped; leaving the program and the detector menu act in every state. The
// journal only reads: it opens in every state, by its key too while its menu is hidden.
// clang-format off
constexpr std::array<MenuEntry, kMainMenuRows> kMenus{{
    // name, kind, caption, shortcut, command, states, start
    {"mnuFile", R::Menu, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Файл"), "", nullptr, kAnyState, kEnabled},
    {"mnuLoadPal", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Загрузить Палитру ..."), "", &F::mnuLoadPal_Click, kStopped, kEnabled},
    {"mnuSetCapFile", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Выбрать Видеофайл ..."), "", &F::mnuSetCapFile_Click, kStopped, kEnabled},
    {"mnuAllocFileSpace", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Зарезервировать свободное &место"), "", &F::mnuAllocFileSpace_Click, kStopped, kEnabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuSaveFileAs", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Сохранить записанный Видеофайл как ..."), "", &F::mnuSaveFileAs_Click, kStopped, kEnabled},
    {"mnuSavePalette", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Сохранить &Палитру ..."), "", &F::mnuSavePalette_Click, kStopped, kEnabled},
    {"mnuSaveFrame", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Сохранить один &Кадр ..."), "", &F::mnuSaveFrame_Click, kStopped, kEnabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuJournal", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Журнал активности..."), "Ctrl+J", &F::mnuJournal_Click, kAnyState, kKeyWhileHidden},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuExit", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "В&ыход"), "", &F::mnuExit_Click, kAnyState, kEnabled},

    {"mnuEdit", R::Menu, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Редактировать"), "", nullptr, kAnyState, kEnabled},
    {"mnuCopy", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Копировать"), "Ctrl+C", &F::mnuCopy_Click, kStopped, kEnabled},
    {"mnuPaste", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Вставить Палитру"), "", nullptr, kStopped, kStartsDisabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuPreferences", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Параметры ..."), "", &F::mnuPreferences_Click, kStopped, kEnabled},

    {"mnuOptions", R::Menu, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Настройки"), "", nullptr, kAnyState, kEnabled},
    {"mnuAudioFmt", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Формат &Аудио ..."), "", &F::mnuAudioFmt_Click, kStopped, kEnabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuFormat", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Формат Видео ..."), "", &F::mnuFormat_Click, kStopped, kStartsDisabled},
    {"mnuSource", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Видео &источник ..."), "", &F::mnuSource_Click, kStopped, kStartsDisabled},
    {"mnuDisplay", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Отображение Видео ..."), "", &F::mnuDisplay_Click, kStopped, kStartsDisabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuCompression", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Формат &Сжатия Видео ..."), "", &F::mnuCompression_Click, kStopped, kEnabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuPreview", R::Check, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Режим отображения &Preview"), "", &F::mnuPreview_Click, kStopped, kStartsChecked},
    {"mnuOverlay", R::Check, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "Режим отображения &Overlay"), "", &F::mnuOverlay_Click, kStopped, kStartsDisabled},
    {"", R::Separator, "", "", nullptr, kAnyState, kEnabled},
    {"mnuDriver", R::Driver, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "<none>"), "", nullptr, kStopped, kStartsDisabled},

    {"mnuMotion", R::Menu, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Датчик"), "", nullptr, kAnyState, kEnabled},
    {"mnuMonitor", R::Check, kMonitorCaption, "", &F::mnuMonitor_Click, kAnyState, kEnabled},
    {"mnuFramesShow", R::Check, kFramesShowCaption, "", &F::mnuFramesShow_Click, kAnyState, kEnabled},
    {"mnuSourceBrightContr", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Яркость/контрастность"), "", &F::mnuSourceBrightContr_Click, kAnyState, kEnabled},

    {"mnuCapture", R::Menu, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Запись"), "", nullptr, kAnyState, kEnabled},
    {"mnuCapFrame", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Кадр"), "", &F::mnuCapFrame_Click, kStopped, kEnabled},
    {"mnuCapFrames", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Серия кадров ..."), "", &F::mnuCapFrames_Click, kStopped, kEnabled},
    {"mnuCapVid", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Видео ..."), "", &F::mnuCapVid_Click, kStopped, kEnabled},
    {"mnuCapPal", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Палитра ..."), "", &F::mnuCapPal_Click, kStopped, kEnabled},

    {"mnuHelp", R::Menu, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Помощь"), "", nullptr, kAnyState, kEnabled},
    {"mnuAbout", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&О программе ..."), "Shift+F1", &F::mnuAbout_Click, kStopped, kEnabled},
    {"mnuSysInfo", R::Item, QT_TRANSLATE_NOOP("tarnwick::MainMenus", "&Информация о системе ..."), "", &F::mnuSysInfo_Click, kStopped, kEnabled},
}};
// clang-format on

// The table's own rules: it opens with a menu, names are unique, separators are nameless and
// the driver array has one row.
constexpr bool MenusAreConsistent() {
    // The first row must be a menu, otherwise the rows before any menu would have no menu over
    // them.
    if (kMenus[0].kind != R::Menu) return false;
    int drivers = 0;
    for (std::size_t i = 0; i < kMenus.size(); ++i) {
        const MenuEntry& row = kMenus[i];
        // A row is a separator exactly when its name is empty, so a named separator or an unnamed
        // menu, item or check fails.
        if ((row.kind == R::Separator) != row.name.empty()) return false;
        if (row.kind == R::Driver) ++drivers;
        // A states value of 0 would leave an item or check item acting in no state; menus,
        // separators and the driver row are not checked for this.
        if ((row.kind == R::Item || row.kind == R::Check) && row.states == 0) return false;
        // Each name is compared with every earlier row; empty names are skipped, since all
        // separators share the empty name.
        for (std::size_t j = 0; j < i; ++j) {
            if (!row.name.empty() && kMenus[j].name == row.name) return false;
        }
    }
    // Exactly one driver row is allowed.
    return drivers == 1;
}
// Running the check in a static_assert turns a broken table into a compile error instead of a
// fault at run time.
static_assert(MenusAreConsistent(), "a menu row is unnamed, named twice, or acts in no state");

}  // namespace

// The table is a constant with static storage, so the returned reference stays valid for the whole
// run of the program.
const std::array<MenuEntry, kMainMenuRows>& MainMenuTable() {
    return kMenus;
}

}  // namespace tarnwick
