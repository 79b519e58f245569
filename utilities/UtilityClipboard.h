#pragma once
// The utility windows' clipboard text: the text replaces the clipboard's content as plain text;
// nothing happens when the clipboard cannot be opened. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClipboardService.h"

inline void PutTextOnClipboard(const std::string& text) {
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return;
    clipboard->Empty();
    clipboard->SetData("text/plain", std::vector<uint8_t>(text.begin(), text.end()));
}
