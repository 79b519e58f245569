#pragma once
// Collects the message boxes of one thread instead of showing them. A worker thread installs
// one for the time it runs code that may report to the user; the boxes are handed to the GUI
// thread, which shows them. Each box is answered at once with its default button, the answer a
// user who only reads it would give.
//
// Threads: made, used and destroyed on one thread (the one it collects for).
#include <vector>

#include "platform/core/MessageBoxService.h"

namespace platform {

class MessageBoxCollector : public MessageBoxPresenter {
public:
    MessageBoxCollector();            // installs itself for the calling thread
    ~MessageBoxCollector() override;  // restores the thread's previous presenter
    MessageBoxCollector(const MessageBoxCollector&) = delete;
    MessageBoxCollector& operator=(const MessageBoxCollector&) = delete;

    MessageBoxAnswer Present(const MessageBoxRequest& request) override;

    // The boxes collected so far, in the order shown; the collector is empty afterwards.
    std::vector<MessageBoxRequest> Take();

private:
    std::vector<MessageBoxRequest> m_Boxes;
    MessageBoxPresenter* m_Previous;
};

}  // namespace platform
