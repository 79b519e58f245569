#pragma once
// The bitmap buttons of the plot views' control strips: made from a table of ids, pictures and
// tips, each named by its id (so Control(id) finds it) and sending its command to the view.
#include <functional>
#include <span>

class CToolBtn;
class QWidget;

// A strip button: its control id, the names of its up, down and greyed pictures (null: none)
// and its tool tip.
struct StripButtonSpec {
    int id;
    const char* up;
    const char* down;
    const char* grey;
    const char* tip;
};

// Makes one button in `parent` for each spec and stores it in the target of the same place;
// a click sends the button's id to `command`.
void MakeStripButtons(QWidget* parent, std::span<const StripButtonSpec> specs, std::span<CToolBtn** const> targets,
                      const std::function<void(int)>& command);
