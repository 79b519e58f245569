/*
 * Turns the library's text, caption and type into a message-box request and returns the answer's
 * code.
 */
#include "devicelink/client/TrevlinkMessageBoxes.h"

#include "devicelink/LinkMessageBoxType.h"

namespace devicelink {

int ShowTrevlinkMessageBox(const char* text, const char* caption, uint32_t type) {
    return MessageBoxAnswerCode(platform::ShowMessageBox(MessageBoxRequestOf(text, caption, type)));
}

}  // namespace devicelink
