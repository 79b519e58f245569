/*
 * Joins the pages to one shared working copy and to the owner's callbacks. The constructor makes
 * the pages and wires each channel page's requests, OnInitDialog activates each page in turn, and
 * OnOK accepts only when every page's Validate passes. OnDefaults and CopyToAll change the records
 * in the copy first and then have the pages show them. The channel pages watch m_bInitializing
 * through a pointer, so it is set around page switches made by the code.
 */
#include "automation/CDataLoggingMainDlg.h"

#include "automation/DataLogSheetRules.h"
#include "platform/core/HelpService.h"
#include "platform/ui/ModalDialog.h"

CDataLoggingMainDlg::CDataLoggingMainDlg(QWidget* parent, DataLogSettings* copy, const bool exists[2],
                                         const std::string names[2], bool twoChannels, std::string* textFolder)
    : platform::PropertySheet("Data Logging Settings", parent),
      m_pCopy(copy),
      m_FilePage(copy, twoChannels, textFolder) {
    AddPage(&m_FilePage);
    for (int c = 0; c < 2; ++c) {
        // A channel without a result leaves its slot in m_pPages null, so a loop over the slots
        // must allow for that.
        if (!exists[c]) continue;
        m_pPages[c] = std::make_unique<CDataLogChannelOptionsDlg>(c, &copy->Channels[c]);
        m_pPages[c]->SetCaption(names[c]);
        m_pPages[c]->SetSheetInitialisingFlag(&m_bInitializing);
        // The lambda looks at m_OnSetMarkers when it runs, so the owner may set the callback after
        // construction.
        m_pPages[c]->m_OnSetMarkers = [this](int channel) {
            if (m_OnSetMarkers) m_OnSetMarkers(channel);
        };
        m_pPages[c]->m_OnCopyToAll = [this](CDataLogChannelOptionsDlg& page) { CopyToAll(page); };
        m_pPages[c]->m_OnViewFile = [this](const std::string& file) {
            if (m_OnViewFile) m_OnViewFile(file);
        };
        m_pPages[c]->m_OnViewFolder = [this] {
            if (m_OnViewFolder) m_OnViewFolder();
        };
        AddPage(m_pPages[c].get());
    }
}

// The pages are members and are destroyed before the base sheet, so they are taken out while they
// still exist.
CDataLoggingMainDlg::~CDataLoggingMainDlg() { RemoveAllPages(); }

void CDataLoggingMainDlg::OnInitDialog() {
    m_bInitializing = true;
    platform::PropertySheet::OnInitDialog();
    m_CornerButtons.Create(
        *this, kHelpId, kDefaultsId, [] { platform::ShowHelpTopic(kHelpContext); }, [this] { OnDefaults(); });
    // Every page is made once, so that OK can check each; the file page is active at the end.
    for (int i = GetPageCount() - 1; i >= 0; --i) SetActivePage(i);
    LayoutSheet();
    m_bInitializing = false;
}

void CDataLoggingMainDlg::OnSheetLayout() { m_CornerButtons.Place(*this); }

void CDataLoggingMainDlg::OnOK() {
    if (!m_FilePage.Validate()) {
        m_bInitializing = true;
        SetActivePage(&m_FilePage);
        m_bInitializing = false;
        return;
    }
    for (const auto& page : m_pPages) {
        if (!page || page->Validate()) continue;
        m_bInitializing = true;  // the failed page becomes active without being asked again
        SetActivePage(page.get());
        m_bInitializing = false;
        return;
    }
    accept();
}

void CDataLoggingMainDlg::OnDefaults() {
    platform::PropertyPage* active = GetActivePage();
    if (active == &m_FilePage) {
        m_FilePage.ResetToDefaults();
        return;
    }
    for (const auto& page : m_pPages) {
        if (page.get() != active) continue;
        ResetDataLogChannel(m_pCopy->Channels[page->Channel()]);
        page->ShowRecord();
    }
}

void CDataLoggingMainDlg::CopyToAll(const CDataLogChannelOptionsDlg& from) {
    // Held by value because the loop also writes the record of the page it came from.
    const DataLogChannelSettings source = m_pCopy->Channels[from.Channel()];
    for (const auto& page : m_pPages) {
        if (!page) continue;
        CopyDataLogChannel(source, m_pCopy->Channels[page->Channel()]);
        // A page not yet initialised gets the new record but is not asked to show it.
        if (page->IsInitialised()) page->ShowRecord();
    }
}
