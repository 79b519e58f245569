/*
 * Installs itself as the thread's presenter when made and puts the earlier one back when
 * destroyed, so nested collectors must go in reverse order of their making.
 */
#include "platform/core/MessageBoxCollector.h"

#include <utility>

namespace platform {

MessageBoxCollector::MessageBoxCollector() : m_Previous(SetThreadMessageBoxPresenter(this)) {}

MessageBoxCollector::~MessageBoxCollector() { SetThreadMessageBoxPresenter(m_Previous); }

MessageBoxAnswer MessageBoxCollector::Present(const MessageBoxRequest& request) {
    m_Boxes.push_back(request);
    return DefaultAnswer(request.buttons, request.defaultButton);
}

std::vector<MessageBoxRequest> MessageBoxCollector::Take() { return std::exchange(m_Boxes, {}); }

}  // namespace platform
