#pragma once
// A message box as it crosses the library's C interface (TrevlinkMessageBoxHandler): the
// buttons, icon and default button packed into one type word, the answer as a number. Header
// only, so that the library and the programs' side of it share the one packing without the
// programs linking any of the library.
#include <cstdint>

#include "devicelink/Trevlink.h"
#include "platform/core/MessageBoxService.h"

namespace devicelink {

static_assert(TREVLINK_BOX_ABORTRETRYIGNORE == uint32_t(platform::MessageBoxButtons::AbortRetryIgnore));
static_assert(TREVLINK_BOX_ICON_QUESTION >> 4 == uint32_t(platform::MessageBoxIcon::Question));
static_assert(TREVLINK_ANSWER_IGNORE == int(platform::MessageBoxAnswer::Ignore) + 1);

inline uint32_t MessageBoxType(const platform::MessageBoxRequest& request) {
    const uint32_t defaultButton = request.defaultButton > 0 ? uint32_t(request.defaultButton) : 0;
    return (uint32_t(request.buttons) & TREVLINK_BOX_BUTTONS_MASK) |
           ((uint32_t(request.icon) << 4) & TREVLINK_BOX_ICON_MASK) |
           ((defaultButton << TREVLINK_BOX_DEFAULT_SHIFT) & TREVLINK_BOX_DEFAULT_MASK);
}

// The request of a box of `type`; unknown buttons or icons become an OK box, no icon.
inline platform::MessageBoxRequest MessageBoxRequestOf(const char* text, const char* caption, uint32_t type) {
    platform::MessageBoxRequest request;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    const uint32_t buttons = type & TREVLINK_BOX_BUTTONS_MASK;
    const uint32_t icon = (type & TREVLINK_BOX_ICON_MASK) >> 4;
    if (buttons <= TREVLINK_BOX_ABORTRETRYIGNORE) request.buttons = platform::MessageBoxButtons(buttons);
    if (icon <= uint32_t(platform::MessageBoxIcon::Question)) request.icon = platform::MessageBoxIcon(icon);
    request.defaultButton = int((type & TREVLINK_BOX_DEFAULT_MASK) >> TREVLINK_BOX_DEFAULT_SHIFT);
    return request;
}

inline int MessageBoxAnswerCode(platform::MessageBoxAnswer answer) { return int(answer) + 1; }

// The answer of `code` to a box of `request`; a code outside the answers gives its default.
inline platform::MessageBoxAnswer MessageBoxAnswerOf(int code, const platform::MessageBoxRequest& request) {
    if (code >= TREVLINK_ANSWER_OK && code <= TREVLINK_ANSWER_IGNORE) return platform::MessageBoxAnswer(code - 1);
    return platform::DefaultAnswer(request.buttons, request.defaultButton);
}

}  // namespace devicelink
