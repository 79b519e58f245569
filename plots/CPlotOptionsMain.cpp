/*
 * Joins five option pages into one sheet and points them at records inside the caller's copies.
 * Controls are loaded from those records when the sheet opens and written back by each page's
 * SaveControls, either on OK or before the channel changes. m_Channel says which channel's records
 * the four per-channel pages hold at the moment, so it changes only after all four have saved. A
 * page that fails to save is brought to the front and stops the step under way.
 */
#include "plots/CPlotOptionsMain.h"

#include <QComboBox>
#include <QPushButton>

#include "platform/ui/ModalDialog.h"

// The pages keep working on records inside `copies`, which must outlive the sheet. `channel`
// indexes the per-channel arrays unchecked, so it must be 0 or 1.
CPlotOptionsMain::CPlotOptionsMain(QWidget* parent, PlotOptionsCopies* copies, const PlotOptionsContext& context,
                                   int channel, int kind)
    : platform::PropertySheet("Plot Options", parent),
      m_SeriesPage(&copies->series, context.monoInput),
      m_SpectrumPage(&copies->spectrum[channel], &copies->markers[channel], context.ampScale[channel]),
      m_PhasePage(&copies->phase[channel]),
      m_SpectrogramPage(&copies->spectrogram[channel], context.ampScale[channel]),
      m_SurfacePage(&copies->surface[channel]),
      m_pCopies(copies),
      m_Context(context),
      m_Channel(channel),
      m_Kind(kind) {
    for (int k = 1; k <= 5; ++k) {
        CPlotOptionsPage* page = PageOfKind(k);
        // The channel list belongs to the per-channel pages.
        page->SetActivationHandler([this, page] {
            if (m_pChannelList) m_pChannelList->setEnabled(page != &m_SeriesPage);
        });
        AddPage(page);
    }
}

// The pages are members and are destroyed before the base class, so the sheet has to let go of
// them while they still exist.
CPlotOptionsMain::~CPlotOptionsMain() { RemoveAllPages(); }

CPlotOptionsPage* CPlotOptionsMain::PageOfKind(int kind) {
    switch (kind) {
    case 1: return &m_SeriesPage;
    case 2: return &m_SpectrumPage;
    case 3: return &m_PhasePage;
    case 4: return &m_SpectrogramPage;
    case 5: return &m_SurfacePage;
    default: return nullptr;
    }
}

void CPlotOptionsMain::OnInitDialog() {
    // Made before the base initialises the sheet and before pages are activated, as the activation
    // handlers and OnSheetLayout skip a list that is still null.
    m_pChannelList = new QComboBox(this);
    platform::SetControlId(m_pChannelList, kChannelListId);
    m_pChannelList->setFont(font());
    m_pChannelList->addItem(QStringLiteral("Left Channel"));
    m_pChannelList->addItem(QStringLiteral("Right Channel"));
    m_pChannelList->setCurrentIndex(m_Channel);
    m_pChannelList->setVisible(m_Context.showChannelList);
    // `activated` comes only from the user's choice, so the setCurrentIndex that puts the list
    // back in OnChannelChange does not call it again.
    connect(m_pChannelList, &QComboBox::activated, this, [this](int index) { OnChannelChange(index); });
    platform::PropertySheet::OnInitDialog();
    // Every page loads its controls once, so that OK can check them all.
    for (int i = 0; i < GetPageCount(); ++i) SetActivePage(i);
    // A kind outside 1 to 5 has no page and leaves the last one active from the loop above.
    if (CPlotOptionsPage* page = PageOfKind(m_Kind)) SetActivePage(page);
    LayoutSheet();
}

void CPlotOptionsMain::OnSheetLayout() {
    if (!m_pChannelList) return;
    const QRect ok = OkButton()->geometry();
    m_pChannelList->setGeometry(10, ok.top(), 130, ok.height());
}

void CPlotOptionsMain::Activate(CPlotOptionsPage* page) {
    if (GetActivePage() != page) SetActivePage(page);
}

void CPlotOptionsMain::OnChannelChange(int channel) {
    if (channel == m_Channel || (channel != 0 && channel != 1)) return;
    for (CPlotOptionsPage* page :
         {static_cast<CPlotOptionsPage*>(&m_SpectrumPage), static_cast<CPlotOptionsPage*>(&m_PhasePage),
          static_cast<CPlotOptionsPage*>(&m_SpectrogramPage), static_cast<CPlotOptionsPage*>(&m_SurfacePage)}) {
        // Saving comes before the records are switched, or the typed values would land in the
        // other channel. When a later page fails, the earlier ones have already stored theirs,
        // still in the old channel's copies.
        if (page->SaveControls()) continue;
        Activate(page);
        m_pChannelList->setCurrentIndex(m_Channel);
        return;
    }
    m_Channel = channel;
    m_SpectrumPage.SetRecords(&m_pCopies->spectrum[channel], &m_pCopies->markers[channel], m_Context.ampScale[channel]);
    m_PhasePage.SetRecord(&m_pCopies->phase[channel]);
    m_SpectrogramPage.SetRecord(&m_pCopies->spectrogram[channel], m_Context.ampScale[channel]);
    m_SurfacePage.SetRecord(&m_pCopies->surface[channel]);
    // The time-series record is the same for both channels: its page keeps what was typed.
    for (int k = 2; k <= 5; ++k)
        if (PageOfKind(k)->IsLoaded()) PageOfKind(k)->LoadControls();
}

// Saves the channel on show; the other channel's controls were saved when the list left it. Pages
// before a failing one have already written to the copies, though the sheet stays open.
void CPlotOptionsMain::OnOK() {
    for (int k = 1; k <= 5; ++k) {
        CPlotOptionsPage* page = PageOfKind(k);
        if (page->SaveControls()) continue;
        Activate(page);
        return;
    }
    accept();
}
