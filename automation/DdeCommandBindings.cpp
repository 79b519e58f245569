#include "automation/DdeCommandBindings.h"

void DdeCommandBindings::Bind(int row, std::string_view text, DdeAction action) {
    const DdeCommand* command = FindDdeCommand(row);
    if (!command || text != command->text) {
        m_Misbound.push_back(std::to_string(row) + " \"" + std::string(text) + "\"");
        return;
    }
    m_Actions[std::size_t(row)] = std::move(action);
}

const DdeAction* DdeCommandBindings::Find(int row) const {
    if (row < 1 || row > kDdeCommandCount) return nullptr;
    const DdeAction& action = m_Actions[std::size_t(row)];
    return action ? &action : nullptr;
}
