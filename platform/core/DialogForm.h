#pragma once
// What a settings dialog's controls hold, by control id, as plain values: the pure half of a
// dialog (the generator's, the settings pages, the plot options) fills one from a settings
// record and checks one the user has edited, and the dialog widget only moves it to and from
// its controls (platform/ui/DialogFormControls.h). A plain value record.
#include <map>
#include <string>

struct DialogForm {
    std::map<int, std::string> texts;  // edits and value texts: the text as shown or typed
    std::map<int, bool> checks;        // check boxes and radio buttons
    std::map<int, int> selections;     // drop-down lists: the data of the selected item, -1 none

    std::string Text(int id) const {
        auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    bool Checked(int id) const {
        auto found = checks.find(id);
        return found != checks.end() && found->second;
    }
    int Selection(int id) const {
        auto found = selections.find(id);
        return found == selections.end() ? -1 : found->second;
    }

    bool operator==(const DialogForm&) const = default;
};
