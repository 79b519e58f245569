#pragma once
// A message box presenter for tests: records every box and answers from a queue (the box's
// default button once the queue is empty). Installs itself for its lifetime.
#include <deque>
#include <mutex>
#include <vector>

#include "platform/core/MessageBoxService.h"

namespace testing_support {

class ScriptedMessageBoxPresenter : public platform::MessageBoxPresenter {
public:
    ScriptedMessageBoxPresenter();
    ~ScriptedMessageBoxPresenter() override;

    void QueueAnswer(platform::MessageBoxAnswer answer);
    platform::MessageBoxAnswer Present(const platform::MessageBoxRequest& request) override;

    std::vector<platform::MessageBoxRequest> Boxes() const;
    std::vector<std::string> Texts() const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::deque<platform::MessageBoxAnswer> m_Answers;
    std::vector<platform::MessageBoxRequest> m_Boxes;
    platform::MessageBoxPresenter* m_Previous;
};

}  // namespace testing_support
