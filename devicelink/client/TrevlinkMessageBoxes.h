#pragma once
// The program's side of the device link library's message boxes: a handler for
// TrevlinkSetMessageBoxHandler that shows each box through this program's message-box service,
// so that it reaches the presenter the program installed (over its window, on the GUI thread,
// also when the library's poll thread asks). Any thread.
#include <cstdint>

namespace devicelink {

int ShowTrevlinkMessageBox(const char* text, const char* caption, uint32_t type);

}  // namespace devicelink
