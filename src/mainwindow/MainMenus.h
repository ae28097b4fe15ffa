// The main window's menus as one table: per row the name, the kind, the exact caption, the
// shortcut, the command and the detector's states in which the command acts. The main window
// builds its menu bar by walking the table and wires every item through one helper; tests find
// the items by the names in it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnwick {

class frmMain;

enum class MenuRow : std::uint8_t {
    Menu,       // a top menu; the rows after it, up to the next, are its entries
    Item,       // a plain command
    Check,      // a command shown with a check mark, which the command itself sets
    Separator,  // a line between entries
    Driver      // element 0 of the driver item array; the others follow it when drivers are found
};

// The detector's states (MonitorState 0, 1, 2) as bits: the states in which an item acts.
enum MonitorStates : std::uint8_t {
    kStopped = 1u << 0,
    kWatching = 1u << 1,
    kRecording = 1u << 2,
    kAnyState = kStopped | kWatching | kRecording
};

// How an item starts, and whether its shortcut outlives its menu: kKeyWhileHidden keeps the
// shortcut acting anywhere in the main window while the detector hides the item's menu.
enum MenuStart : std::uint8_t {
    kEnabled = 0,
    kStartsDisabled = 1u << 0,
    kStartsChecked = 1u << 1,
    kKeyWhileHidden = 1u << 2
};

struct MenuEntry {
    std::string_view name;  // "mnuLoadPal"; empty for a separator
    MenuRow kind;
    std::string_view caption;    // UTF-8, exactly as shown; blanks are part of it
    std::string_view shortcut;   // QKeySequence's portable text ("Ctrl+C"); empty: none
    void (frmMain::*command)();  // null: the item has no command of its own
    std::uint8_t states;         // MonitorStates in which the command acts
    std::uint8_t start;          // MenuStart bits
};

inline constexpr int kMainMenuRows = 42;

// The rows in menu-bar order.
const std::array<MenuEntry, kMainMenuRows>& MainMenuTable();

// Whether an item of `states` acts while the detector is in `monitorState` (0, 1 or 2).
constexpr bool ActsInState(std::uint8_t states, int monitorState) {
    return monitorState >= 0 && monitorState <= 2 && (states & (1u << monitorState)) != 0;
}

}  // namespace tarnwick
