#pragma once
// The device link's own message boxes. In a program the library is a shared object with its
// own copy of the message-box service, which no presenter of the program reaches: its boxes go
// to the handler the program installed (TrevlinkSetMessageBoxHandler), and only without one to
// that service (stderr in a program; the presenter a test installed where the library is linked
// in statically). Any thread; the box blocks the calling thread until answered.
#include <string>

#include "platform/core/MessageBoxService.h"

namespace devicelink {

platform::MessageBoxAnswer ShowLinkMessageBox(const std::string& text, const std::string& caption,
                                              platform::MessageBoxIcon icon,
                                              platform::MessageBoxButtons buttons = platform::MessageBoxButtons::Ok);

}  // namespace devicelink
