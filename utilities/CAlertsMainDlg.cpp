/*
 * Hosts the channel pages over the caller's two records and carries settings between them. Each
 * page writes its own record when validated; the sheet validates them all on OK, resets the active
 * page's record or copies one record over the other. The pages read m_bInitializing through a
 * pointer, which lets the sheet switch pages without the check they make when left.
 */
#include "utilities/CAlertsMainDlg.h"

#include "platform/core/HelpService.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/TAlertEngine.h"

CAlertsMainDlg::CAlertsMainDlg(QWidget* parent, AlertChannelSettings* copy, const bool exists[2],
                               const std::string names[2])
    : platform::PropertySheet("Alert Settings", parent), m_pCopy(copy) {
    for (int c = 0; c < 2; ++c) {
        if (!exists[c]) continue;
        m_pPages[c] = std::make_unique<CAlertsChannelOptionsDlg>(c, &copy[c]);
        m_pPages[c]->SetCaption(names[c]);
        m_pPages[c]->SetSheetInitialisingFlag(&m_bInitializing);
        // Looks the handler up at the click, so the owner can set m_OnSetMarkers after
        // construction.
        m_pPages[c]->m_OnSetMarkers = [this](int channel) {
            if (m_OnSetMarkers) m_OnSetMarkers(channel);
        };
        m_pPages[c]->m_OnCopyToAll = [this](CAlertsChannelOptionsDlg& page) { CopyToAll(page); };
        AddPage(m_pPages[c].get());
    }
}

// The pages belong to m_pPages, destroyed after this body but before the base sheet, so the sheet
// must let go of them first.
CAlertsMainDlg::~CAlertsMainDlg() { RemoveAllPages(); }

void CAlertsMainDlg::OnInitDialog() {
    m_bInitializing = true;
    platform::PropertySheet::OnInitDialog();
    m_CornerButtons.Create(
        *this, kHelpId, kDefaultsId, [] { platform::ShowHelpTopic(kHelpContext); }, [this] { OnDefaults(); });
    // Activating each page once creates its controls, so OK also checks pages the user never
    // opened.
    for (int i = 0; i < GetPageCount(); ++i) SetActivePage(i);
    SetActivePage(0);
    LayoutSheet();
    m_bInitializing = false;
}

void CAlertsMainDlg::OnSheetLayout() { m_CornerButtons.Place(*this); }

void CAlertsMainDlg::OnOK() {
    // Pages that pass have already written to the copy when a later one fails; the sheet then
    // stays open.
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* page = static_cast<CAlertsChannelOptionsDlg*>(GetPage(i));
        if (!page->Validate()) {
            m_bInitializing = true;  // the failed page becomes active without being asked again
            SetActivePage(i);
            m_bInitializing = false;
            return;
        }
    }
    accept();
}

void CAlertsMainDlg::OnDefaults() {
    auto* page = static_cast<CAlertsChannelOptionsDlg*>(GetActivePage());
    if (!page) return;
    TAlertEngine::SetDefaults(m_pCopy[page->Channel()]);
    page->ShowRecord();
}

void CAlertsMainDlg::CopyToAll(const CAlertsChannelOptionsDlg& from) {
    const AlertChannelSettings& source = m_pCopy[from.Channel()];
    for (int c = 0; c < 2; ++c) {
        if (c == from.Channel()) continue;
        m_pCopy[c] = source;
        CAlertsChannelOptionsDlg* page = m_pPages[c].get();
        if (page && page->IsInitialised()) page->ShowRecord();
    }
}
