/*
 * Files each action under its command's row number, so that running a row later needs no text
 * search. A refused text is kept for Misbound.
 */
#include "automation/DdeCommandBindings.h"

void DdeCommandBindings::Bind(std::string_view text, DdeAction action) {
    for (const DdeCommand& command : DdeCommandTable()) {
        if (text != command.text) continue;
        DdeAction& bound = m_Actions[std::size_t(command.row)];
        // A row keeps its first action.
        if (bound) break;
        bound = std::move(action);
        return;
    }
    m_Misbound.push_back("\"" + std::string(text) + "\"");
}

const DdeAction* DdeCommandBindings::Find(int row) const {
    if (row < 1 || row > kDdeCommandCount) return nullptr;
    const DdeAction& action = m_Actions[std::size_t(row)];
    return action ? &action : nullptr;
}
