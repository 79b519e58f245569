/*
 * Routes each box either through the installed C handler, as a packed type word and a numeric
 * answer, or directly to the platform service.
 */
#include "devicelink/LinkMessageBox.h"

#include <atomic>

#include "devicelink/LinkMessageBoxType.h"
#include "devicelink/Trevlink.h"

namespace devicelink {

namespace {
// Read by the poll thread as well as the caller's thread.
std::atomic<TrevlinkMessageBoxHandler> g_Handler{nullptr};
}  // namespace

platform::MessageBoxAnswer ShowLinkMessageBox(const std::string& text, const std::string& caption,
                                              platform::MessageBoxIcon icon, platform::MessageBoxButtons buttons) {
    const platform::MessageBoxRequest request{text, caption, icon, buttons, 0};
    // Loaded once, so that clearing the handler between the test and the call cannot lead to a
    // call through null.
    const TrevlinkMessageBoxHandler handler = g_Handler.load();
    if (!handler) return platform::ShowMessageBox(request);
    // A code outside the answers, such as 0, gives the request's default answer.
    return MessageBoxAnswerOf(handler(request.text.c_str(), request.caption.c_str(), MessageBoxType(request)), request);
}

}  // namespace devicelink

extern "C" void TrevlinkSetMessageBoxHandler(TrevlinkMessageBoxHandler handler) {
    devicelink::g_Handler.store(handler);
}
