#pragma once
// A file dialog presenter for tests: records every request and answers from a queue of names
// ("" is a cancelled dialog; so is every dialog once the queue is empty). Installs itself for
// its lifetime.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/FileDialogService.h"

namespace testing_support {

class ScriptedFileDialogPresenter : public platform::FileDialogPresenter {
public:
    struct Asked {
        platform::FileDialogRequest request;
        bool save;
    };

    ScriptedFileDialogPresenter() : m_Previous(platform::SetFileDialogPresenter(this)) {}
    ~ScriptedFileDialogPresenter() override { platform::SetFileDialogPresenter(m_Previous); }

    void QueueAnswer(const std::string& path) { m_Answers.push_back(path); }
    std::string AskSaveFileName(const platform::FileDialogRequest& request) override { return Answer(request, true); }
    std::string AskOpenFileName(const platform::FileDialogRequest& request) override { return Answer(request, false); }
    // A folder request is recorded with its title and initial folder.
    std::string AskFolderName(const std::string& title, const std::string& initialFolder) override {
        platform::FileDialogRequest request;
        request.title = title;
        request.initialFolder = initialFolder;
        return Answer(request, false);
    }

    std::vector<Asked> asked;

private:
    std::string Answer(const platform::FileDialogRequest& request, bool save) {
        asked.push_back({request, save});
        if (m_Answers.empty()) return "";
        std::string path = m_Answers.front();
        m_Answers.pop_front();
        return path;
    }

    std::deque<std::string> m_Answers;
    platform::FileDialogPresenter* m_Previous;
};

}  // namespace testing_support
