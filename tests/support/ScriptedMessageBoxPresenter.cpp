/*
 * Keeps the queued answers and the recorded boxes under one mutex, so a box may be presented on
 * one thread while the test queues answers or reads the record on another.
 */
#include "support/ScriptedMessageBoxPresenter.h"

namespace testing_support {

ScriptedMessageBoxPresenter::ScriptedMessageBoxPresenter() : m_Previous(platform::SetMessageBoxPresenter(this)) {}

// Puts back the presenter found at construction, so nested ones must go in reverse order of their
// creation.
ScriptedMessageBoxPresenter::~ScriptedMessageBoxPresenter() { platform::SetMessageBoxPresenter(m_Previous); }

void ScriptedMessageBoxPresenter::QueueAnswer(platform::MessageBoxAnswer answer) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Answers.push_back(answer);
}

platform::MessageBoxAnswer ScriptedMessageBoxPresenter::Present(const platform::MessageBoxRequest& request) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Boxes.push_back(request);
    // With one answer queued, the first box takes it and a second gets its own default; both are
    // recorded.
    if (m_Answers.empty()) return platform::DefaultAnswer(request.buttons, request.defaultButton);
    platform::MessageBoxAnswer answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
}

// Returns a copy, which later boxes do not change.
std::vector<platform::MessageBoxRequest> ScriptedMessageBoxPresenter::Boxes() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Boxes;
}

std::vector<std::string> ScriptedMessageBoxPresenter::Texts() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<std::string> texts;
    for (const auto& box : m_Boxes) texts.push_back(box.text);
    return texts;
}

size_t ScriptedMessageBoxPresenter::Count() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Boxes.size();
}

// Drops unused answers too, so queue new ones after this call.
void ScriptedMessageBoxPresenter::Clear() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Boxes.clear();
    m_Answers.clear();
}

}  // namespace testing_support
