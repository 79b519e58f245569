#pragma once
// A save dialog for tests: answers every file dialog with one name ("" for a cancel) and records
// the requests of the save dialogs. Installs itself for its lifetime. Header only.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/FileDialogService.h"

namespace testing_support {

class SaveDialogAnswer : public platform::FileDialogPresenter {
public:
    explicit SaveDialogAnswer(std::string name)
        : m_Name(std::move(name)), m_Previous(platform::SetFileDialogPresenter(this)) {}
    ~SaveDialogAnswer() override { platform::SetFileDialogPresenter(m_Previous); }
    SaveDialogAnswer(const SaveDialogAnswer&) = delete;
    SaveDialogAnswer& operator=(const SaveDialogAnswer&) = delete;

    std::string AskSaveFileName(const platform::FileDialogRequest& request) override {
        requests.push_back(request);
        return m_Name;
    }
    std::string AskOpenFileName(const platform::FileDialogRequest&) override { return ""; }

    std::vector<platform::FileDialogRequest> requests;

private:
    std::string m_Name;
    platform::FileDialogPresenter* m_Previous;
};

}  // namespace testing_support
