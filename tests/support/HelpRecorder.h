#pragma once
// A help presenter for tests: records the context numbers asked for. Installs itself for its
// lifetime. Header only.
#include <vector>

#include "platform/core/HelpService.h"

namespace testing_support {

class HelpRecorder : public platform::HelpPresenter {
public:
    HelpRecorder() : m_Previous(platform::SetHelpPresenter(this)) {}
    ~HelpRecorder() override { platform::SetHelpPresenter(m_Previous); }
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;
    void ShowTopic(int contextId) override { topics.push_back(contextId); }
    std::vector<int> topics;

private:
    platform::HelpPresenter* m_Previous;
};

}  // namespace testing_support
