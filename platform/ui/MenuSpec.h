#pragma once
// The program describes its menu bar and its accelerator tables as plain tables; the main
// window builds Qt menus and shortcuts from them. No Qt here, so the tables are plain code.
#include <span>

namespace platform {

// One menu item: its pop-up on the menu bar (the bar keeps the order in which pop-ups first
// appear), an optional sub-menu of that pop-up, the command id and the text. "&" marks the
// mnemonic, "\t" starts the key shown on the right. Id 0 is a separator.
struct MenuItemSpec {
    const char* popup;
    const char* submenu;  // nullptr: directly in the pop-up
    int id;
    const char* text;
};

// One accelerator: keys in Qt's portable form ("Ctrl+O", "Shift+Del", "F5", "Space").
struct AcceleratorSpec {
    const char* keys;
    int id;
};

using MenuTable = std::span<const MenuItemSpec>;
using AcceleratorTable = std::span<const AcceleratorSpec>;

}  // namespace platform
