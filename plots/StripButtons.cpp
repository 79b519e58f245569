/*
 * Builds a strip's buttons from a table, pairing each spec with the target pointer at the same
 * index and wiring its clicks to one command.
 */
#include "plots/StripButtons.h"

#include <QString>

#include "app/CToolBtn.h"

void MakeStripButtons(QWidget* parent, std::span<const StripButtonSpec> specs, std::span<CToolBtn** const> targets,
                      const std::function<void(int)>& command) {
    // The shorter span ends the loop, so a surplus target keeps its old value.
    for (std::size_t i = 0; i < specs.size() && i < targets.size(); ++i) {
        const StripButtonSpec& spec = specs[i];
        auto* button = new CToolBtn(parent, spec.id, spec.up, spec.down, spec.grey, spec.tip);
        button->setObjectName(QString::number(spec.id));
        QObject::connect(button, &CToolBtn::Command, parent, command);
        *targets[i] = button;
    }
}
