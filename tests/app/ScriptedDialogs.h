#pragma once
// The program's own modal dialogs answered by a test: every dialog run goes to the next queued
// answer (a function that fills and presses its controls by id and gives the result), and is
// rejected once the queue is empty. The titles of the dialogs run are kept. Installs itself for
// its lifetime.
#include <QAbstractButton>
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ModalDialog.h"

namespace testing_support {

class ScriptedDialogs {
public:
    using Answer = std::function<int(QDialog&)>;

    ScriptedDialogs() {
        m_Previous = platform::SetModalDialogScript([this](QDialog& dialog) {
            titles.push_back(dialog.windowTitle().toStdString());
            if (m_Answers.empty()) return int(QDialog::Rejected);
            Answer answer = std::move(m_Answers.front());
            m_Answers.pop_front();
            return answer(dialog);
        });
    }
    ~ScriptedDialogs() { platform::SetModalDialogScript(std::move(m_Previous)); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void Queue(Answer answer) { m_Answers.push_back(std::move(answer)); }
    // An answer that presses the dialog's button with this id.
    static Answer Press(int id) {
        return [id](QDialog& dialog) {
            if (auto* button = platform::FindControl<QAbstractButton>(&dialog, id)) button->click();
            return dialog.result();
        };
    }

    std::vector<std::string> titles;

private:
    std::deque<Answer> m_Answers;
    platform::ModalDialogScript m_Previous;
};

}  // namespace testing_support
