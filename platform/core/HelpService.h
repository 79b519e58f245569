#pragma once
// Help topics for the Help buttons of the program's dialogs: a dialog asks for its topic by
// context number. The program may bind a presenter that opens the topic; without one the request
// is only written to the debug output. Tests install a presenter that records the numbers. Any
// thread may ask; the presenter is called on the asking thread.
#include <string>

namespace platform {

class HelpPresenter {
public:
    virtual ~HelpPresenter() = default;
    virtual void ShowTopic(int contextId) = 0;
    // A named page of the help: "index" (the contents) or "search".
    virtual void ShowPage(const std::string& page) { (void)page; }
};

// Installs `presenter` (not owned; nullptr: the debug-output default); returns the previous one.
HelpPresenter* SetHelpPresenter(HelpPresenter* presenter);

void ShowHelpTopic(int contextId);
void ShowHelpPage(const std::string& page);

}  // namespace platform
