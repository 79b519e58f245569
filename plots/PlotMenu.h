#pragma once
// The plot views' pop-up menus as data: the one item type of every view's menus, and the menu a
// held measurement cursor offers in every view. The views show them (TPlotBase::TrackPopupMenu);
// tests read them. Pure code.
#include <string>
#include <utility>
#include <vector>

// The commands of the cursor menu, the same in every view.
enum PlotCursorCommand : int {
    kPlotCopyBitmap = 1502,
    kPlotCopyCursorValues = 1503,
    kPlotAnnotate = 1504,
    kPlotWriteBitmapFile = 1521,
};

// One item: a command (id above 0) with its text, a submenu (id 0, a text and items), or a
// separator (id 0, no text).
struct PlotMenuItem {
    PlotMenuItem(int id = 0, std::string text = {}, bool checked = false, bool enabled = true,
                 std::vector<PlotMenuItem> submenu = {})
        : id(id), text(std::move(text)), checked(checked), enabled(enabled), submenu(std::move(submenu)) {}
    int id;
    std::string text;
    bool checked;
    bool enabled;
    std::vector<PlotMenuItem> submenu;
};

// The menu while a measurement cursor is held: its values, the picture copied, the picture
// written to a file; with `annotate` (the spectrogram's) "&Annotate" before the last.
std::vector<PlotMenuItem> PlotCursorMenu(bool annotate);
