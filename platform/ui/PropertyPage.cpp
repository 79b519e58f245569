/*
 * Runs a page's set-up once, raising the flag first so a nested call returns at once.
 */
#include "platform/ui/PropertyPage.h"

namespace platform {

PropertyPage::PropertyPage(const std::string& caption, QWidget* parent) : QWidget(parent), m_Caption(caption) {}

void PropertyPage::EnsureInitialised() {
    if (m_bInitialised) return;
    m_bInitialised = true;
    OnInitDialog();
}

}  // namespace platform
