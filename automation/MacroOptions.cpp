/*
 * Fills a zeroed record with the first-start values, so the file names left unset here start
 * empty.
 */
#include "automation/MacroOptions.h"

#include <string>

#include "platform/core/FixedText.h"

MacroOptions MacroOptions::Defaults() {
    MacroOptions m{};
    m.OverwriteFlag = 1;
    SetFixedText(m.OutputViewerProgram, "Notepad.exe");
    m.ShowUserBtnToolbar = 0;
    for (int i = 0; i < kMacroButtons; ++i) SetFixedText(m.BtnLabel[i], "Test " + std::to_string(i + 1));
    return m;
}
