#pragma once
// CPlotOptionsMain: the modal "Plot Options" sheet with one page per plot kind ("Time Series",
// "Spectrum", "Phase", "Spectrogram", "3-D Surface"). It edits only the launcher's copies
// (PlotOptionsCopies); the per-channel pages show one channel's copies, and a channel list
// (301, left of OK) switches them between the left and the right records when the channels have
// views of their own. Every page loads once at the start, then the page of the plot kind the
// sheet was opened for is shown. OK runs each page's check in order and stays on the first
// page that fails. GUI thread only.
#include "platform/ui/PropertySheet.h"
#include "plots/CPlotOptionsPhase.h"
#include "plots/CPlotOptionsSeries.h"
#include "plots/CPlotOptionsSpectrogram.h"
#include "plots/CPlotOptionsSpectrum.h"
#include "plots/CPlotOptionsSurface.h"
#include "plots/PlotOptionsCopies.h"

class QComboBox;

class CPlotOptionsMain : public platform::PropertySheet {
    Q_OBJECT
public:
    static constexpr int kChannelListId = 301;

    // `copies` (not owned) are edited; `channel` 0 or 1 is shown first; `kind` 1 time series,
    // 2 spectrum, 3 phase, 4 spectrogram, 5 3-D surface chooses the start page.
    CPlotOptionsMain(QWidget* parent, PlotOptionsCopies* copies, const PlotOptionsContext& context, int channel,
                     int kind);
    ~CPlotOptionsMain() override;

    int EditedChannel() const { return m_Channel; }
    QComboBox* ChannelList() const { return m_pChannelList; }
    // The channel list chose `channel`: the per-channel pages check and store their controls in
    // order; the first that fails becomes active and the list goes back. All stored: the pages
    // show the new channel's copies.
    void OnChannelChange(int channel);
    // The page of a plot kind (1 to 5); null for another number.
    CPlotOptionsPage* PageOfKind(int kind);

    CPlotOptionsSeries m_SeriesPage;
    CPlotOptionsSpectrum m_SpectrumPage;
    CPlotOptionsPhase m_PhasePage;
    CPlotOptionsSpectrogram m_SpectrogramPage;
    CPlotOptionsSurface m_SurfacePage;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnSheetLayout() override;

private:
    // Makes a page active without asking the one that is.
    void Activate(CPlotOptionsPage* page);

    PlotOptionsCopies* m_pCopies;
    PlotOptionsContext m_Context;
    int m_Channel;
    int m_Kind;
    QComboBox* m_pChannelList = nullptr;
};
