/*
 * Makes two child buttons on a sheet and lines them up with its OK button. Create sets both
 * pointers together, so Place tests just one, and a layout that comes before Create does nothing.
 */
#include "platform/ui/SheetCornerButtons.h"

#include <QPushButton>

#include "platform/ui/ModalDialog.h"
#include "platform/ui/PropertySheet.h"

namespace platform {

void SheetCornerButtons::Create(PropertySheet& sheet, int helpId, int defaultsId, std::function<void()> onHelp,
                                std::function<void()> onDefaults) {
    m_pHelp = new QPushButton(QStringLiteral("Help"), &sheet);
    SetControlId(m_pHelp, helpId);
    m_pDefaults = new QPushButton(QStringLiteral("&Defaults"), &sheet);
    SetControlId(m_pDefaults, defaultsId);
    for (QPushButton* button : {m_pHelp, m_pDefaults}) {
        // In a dialog a push button is auto-default, so Enter would press it when focused.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFont(sheet.font());
        // A child added to a sheet already on screen stays hidden until shown.
        button->show();
    }
    // With the sheet as context, the handler is disconnected when the sheet is destroyed.
    QObject::connect(m_pHelp, &QPushButton::clicked, &sheet, std::move(onHelp));
    QObject::connect(m_pDefaults, &QPushButton::clicked, &sheet, std::move(onDefaults));
}

void SheetCornerButtons::Place(const PropertySheet& sheet) {
    if (!m_pHelp) return;
    const QRect ok = sheet.OkButton()->geometry();
    m_pHelp->setGeometry(10, ok.top(), 80, ok.height());
    m_pDefaults->setGeometry(100, ok.top(), 80, ok.height());
}

}  // namespace platform
