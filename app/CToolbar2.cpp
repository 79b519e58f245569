/*
 * Lays out a row of bitmap buttons from one constant table and turns a click into a call on the
 * frame's command links. The click arrives at OnCommand as a button id, which leads back to the
 * table row and its action. Latched states run the other way: UpdateButtonStates puts the row's
 * predicate to the frame and presses or releases the button. The button list keeps the table's
 * order and the two are paired by index, so CreateControls must stay the only place that fills it.
 * Until it has run, the loops over the buttons do nothing.
 */
#include "app/CToolbar2.h"

#include <QPaintEvent>

#include "analysis/FftSettings.h"
#include "app/BarRecords.h"
#include "app/CToolBtn.h"
#include "app/FramePlotViews.h"
#include "app/FrameUtilityWindows.h"
#include "app/ToolbarLinks.h"
#include "app/WindowSlot.h"
#include "automation/DataLogSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SystemColours.h"
#include "wavedata/TriggerSettings.h"

using platform::PixelRect;

namespace {

// Pages of the Processing Settings sheet, by the sheet's codes.
constexpr int kFftSettingsPage = 0;
constexpr int kScalingPage = 1;
constexpr int kTriggeringPage = 2;
constexpr int kCalibrationPage = 3;
constexpr int kRunControlPage = 4;
constexpr int kDevicePage = 5;
// The right-channel pages are not at a fixed distance from the left ones: Scaling pairs 1 with 6,
// Calibration 3 with 7. So a table row has to name both numbers.
constexpr int kScalingRightPage = 6;
constexpr int kCalibrationRightPage = 7;

enum class Action {
    Command,      // a frame command
    Page,         // a page of the settings sheet
    ChannelPage,  // the left or right page, by the active plot view's channel
    Print,        // the active plot view, asking first
};

using Latch = bool (*)(const BarRecords&);

bool TimeSeriesOpen(const BarRecords& f) { return f.BarViews().m_pSeriesPlot != nullptr; }
// One of the two plot slots is enough, so the button stays latched until both are empty. The
// phase, spectrogram and surface tests work the same way.
bool SpectrumOpen(const BarRecords& f) {
    return f.BarViews().m_pSpectraPlot[0] != nullptr || f.BarViews().m_pSpectraPlot[1] != nullptr;
}
bool PhaseOpen(const BarRecords& f) {
    return f.BarViews().m_pPhasePlot[0] != nullptr || f.BarViews().m_pPhasePlot[1] != nullptr;
}
bool SpectrogramOpen(const BarRecords& f) {
    return f.BarViews().m_pSpectrogram[0] != nullptr || f.BarViews().m_pSpectrogram[1] != nullptr;
}
bool SurfaceOpen(const BarRecords& f) {
    return f.BarViews().m_pSurfacePlot[0] != nullptr || f.BarViews().m_pSurfacePlot[1] != nullptr;
}
bool TriggeringOn(const BarRecords& f) { return f.GetTriggerSettings().Enable == 1; }
bool GeneratorOpen(const BarRecords& f) { return f.BarUtilities().m_pSigGen != nullptr; }
// Subtracting kSlotPeakFrequency turns the slot constant into an array index, so that slot itself
// reads element 0. As a template, each slot gives a plain function that fits the Latch pointer.
template <int kSlot>
bool AnalysisViewOpen(const BarRecords& f) {
    return f.BarUtilities().m_pAnalysisView[kSlot - kSlotPeakFrequency] != nullptr;
}
bool LeqOpen(const BarRecords& f) { return f.BarUtilities().m_pLeqView != nullptr; }
bool ThdFreqOpen(const BarRecords& f) { return f.BarUtilities().m_pThdFreq != nullptr; }
bool MacroOpen(const BarRecords& f) { return f.BarUtilities().m_pMacro != nullptr; }
bool DataLoggingOn(const BarRecords& f) { return f.BarDataLogging().Enable == 1; }
bool AlertsOpen(const BarRecords& f) { return f.BarUtilities().m_pAlertsView != nullptr; }
bool DelayFinderOpen(const BarRecords& f) { return f.BarUtilities().m_pDelayFinder != nullptr; }
bool PhaseScopeOpen(const BarRecords& f) { return f.BarUtilities().m_pPhaseScope != nullptr; }
bool ReverbOpen(const BarRecords& f) { return f.BarUtilities().m_pReverb != nullptr; }

// One button of the row. `action` decides which of the fields after it OnCommand reads; the others
// hold fillers such as F{} or 0. As 0 is also the number of the FFT page, a filler can be told
// from a real value only by `action`.
struct ButtonSpec {
    int id;
    // Left edge in pixels. Neighbours within a group are 30 apart, a 28-pixel button and a 2-pixel
    // gap; a new group starts 38 after the button before it, as from 63 to 101.
    int x;
    const char* up;
    const char* down;
    // Null where the row names no grey picture; the file buttons, Print and Delay Finder have one.
    const char* grey;
    const char* tip;
    Action action;
    ToolbarLinks::FrameCommand command;  // Action::Command
    int page;                            // Action::Page; the left page of Action::ChannelPage
    int rightPage;                       // Action::ChannelPage
    Latch latched;                       // null: the button never stays latched
};

using F = ToolbarLinks::FrameCommand;

// In row order, left to right.
const ButtonSpec kButtons[CToolbar2::kButtonCount] = {
    {201, 3, "FileNewUp", "FileNewDn", "FileNewGr", "Record New Wave Files", Action::Command, F::OnFileNew, 0, 0,
     nullptr},
    {202, 33, "FileOpenUp", "FileOpenDn", "FileOpenGr", "Open one or more Wave Files", Action::Command, F::OnFileOpen,
     0, 0, nullptr},
    {203, 63, "FileSaveUp", "FileSaveDn", "FileSaveGr", "Save one or more Wave Files", Action::Command, F::OnFileSave,
     0, 0, nullptr},
    {204, 101, "PrintUp", "PrintDn", "PrintGr", "Print Current Plot", Action::Print, F{}, 0, 0, nullptr},
    {301, 139, "TimeSeriesUp", "TimeSeriesDn", nullptr, "View Time Series Plot", Action::Command, F::OnViewTimeSeries,
     0, 0, TimeSeriesOpen},
    {302, 169, "SpectrumUp", "SpectrumDn", nullptr, "View Spectrum Plot", Action::Command, F::OnViewSpectrum, 0, 0,
     SpectrumOpen},
    {303, 199, "PhaseUp", "PhaseDn", nullptr, "View Phase Plot", Action::Command, F::OnViewPhase, 0, 0, PhaseOpen},
    {304, 229, "GramUp", "GramDn", nullptr, "View Spectrogram Plot", Action::Command, F::OnViewSpectrogram, 0, 0,
     SpectrogramOpen},
    {305, 259, "SurfaceUp", "SurfaceDn", nullptr, "View 3-D Surface Plot", Action::Command, F::OnViewSurface, 0, 0,
     SurfaceOpen},
    {401, 297, "SettingsUp", "SettingsDn", nullptr, "FFT Processing Settings", Action::Page, F{}, kFftSettingsPage, 0,
     nullptr},
    {402, 327, "ScalingUp", "ScalingDn", nullptr, "Scaling Options", Action::ChannelPage, F{}, kScalingPage,
     kScalingRightPage, nullptr},
    {403, 357, "CalibrateUp", "CalibrateDn", nullptr, "Amplitude Calibration Settings", Action::ChannelPage, F{},
     kCalibrationPage, kCalibrationRightPage, nullptr},
    {404, 387, "TriggerUp", "TriggerDn", nullptr, "Triggering Options", Action::Page, F{}, kTriggeringPage, 0,
     TriggeringOn},
    {407, 417, "RunOptsUp", "RunOptsDn", nullptr, "Run Control Options", Action::Page, F{}, kRunControlPage, 0,
     nullptr},
    {406, 447, "DeviceUp", "DeviceDn", nullptr, "Device Options", Action::Page, F{}, kDevicePage, 0, nullptr},
    {501, 485, "GenerateUp", "GenerateDn", nullptr, "Signal Generator", Action::Command, F::OnSignalGenerator, 0, 0,
     GeneratorOpen},
    {502, 523, "PeakFreqUp", "PeakFreqDn", nullptr, "Peak Frequency", Action::Command, F::OnPeakFrequency, 0, 0,
     AnalysisViewOpen<kSlotPeakFrequency>},
    {503, 553, "PeakAmpUp", "PeakAmpDn", nullptr, "Peak Amplitude", Action::Command, F::OnPeakAmplitude, 0, 0,
     AnalysisViewOpen<kSlotPeakAmplitude>},
    {504, 583, "TotalPwrUp", "TotalPwrDn", nullptr, "Total Power", Action::Command, F::OnTotalPower, 0, 0,
     AnalysisViewOpen<kSlotTotalPower>},
    {505, 621, "THD_Up", "THD_Dn", nullptr, "Total Harmonic Distortion", Action::Command, F::OnThd, 0, 0,
     AnalysisViewOpen<kSlotThd>},
    {506, 651, "THD_N_Up", "THD_N_Dn", nullptr, "Total Harmonic Distortion + Noise", Action::Command, F::OnThdN, 0, 0,
     AnalysisViewOpen<kSlotThdN>},
    {507, 681, "THDFreqUp", "THDFreqDn", nullptr, "THD+N vs Frequency", Action::Command, F::OnThdNVsFrequency, 0, 0,
     ThdFreqOpen},
    {508, 719, "IMD_Up", "IMD_Dn", nullptr, "InterModulation Distortion", Action::Command, F::OnImd, 0, 0,
     AnalysisViewOpen<kSlotImd>},
    {509, 749, "SNR_Up", "SNR_Dn", nullptr, "Signal to Noise Ratio", Action::Command, F::OnSnr, 0, 0,
     AnalysisViewOpen<kSlotSnr>},
    {515, 779, "LeqUp", "LeqDn", nullptr, "Equivalent Noise Levels (Leq)", Action::Command, F::OnLeq, 0, 0, LeqOpen},
    {513, 817, "MacroUp", "MacroDn", nullptr, "Macro Command Processor", Action::Command, F::OnMacroProcessor, 0, 0,
     MacroOpen},
    {514, 847, "DataLogUp", "DataLogDn", nullptr, "Data Logging Setup", Action::Command, F::OnDataLoggingSetup, 0, 0,
     DataLoggingOn},
    {516, 877, "AlertsUp", "AlertsDn", nullptr, "Alerts", Action::Command, F::OnAlerts, 0, 0, AlertsOpen},
    {510, 915, "DelayUp", "DelayDn", "DelayGr", "Delay Finder Utility", Action::Command, F::OnDelayFinder, 0, 0,
     DelayFinderOpen},
    {512, 945, "PhaseScopeUp", "PhaseScopeDn", nullptr, "Phase Scope Utility", Action::Command, F::OnPhaseScope, 0, 0,
     PhaseScopeOpen},
    {511, 975, "ReverbUp", "ReverbDn", nullptr, "Reverberation Utility", Action::Command, F::OnReverberationTime, 0, 0,
     ReverbOpen},
};

// Searches by id because the ids do not follow the row: 407 stands before 406, and 515 before 513.
// They must stay unique, since the first match wins.
const ButtonSpec* FindSpec(int id) {
    for (const ButtonSpec& spec : kButtons)
        if (spec.id == id) return &spec;
    return nullptr;
}

}  // namespace

// ChooseToolbarLinks receives `m_pFrameLinks` while the members are still being initialised, so
// the class must go on declaring it before `m_pLinks`; otherwise it would be used before its own
// construction.
CToolbar2::CToolbar2(BarRecords& frame, QWidget* parent, ToolbarLinks* links)
    : QWidget(parent), m_Frame(frame), m_pLinks(ChooseToolbarLinks(frame, links, m_pFrameLinks)) {
    setWindowTitle(QStringLiteral("Toolbar2"));
    setObjectName(QStringLiteral("Toolbar2"));
    setProperty("controlId", 102);
    // Qt then does not clear the background before a paint, so Paint has to cover every pixel,
    // which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(8000, kBarHeight);
    platform::OnSystemColoursChanged(this, [this] {
        ReloadButtonBitmaps();
        update();
    });
}

// Defaulted here and not in the header, where ToolbarLinks is only declared: the unique_ptr needs
// the full type to delete its object.
CToolbar2::~CToolbar2() = default;

void CToolbar2::CreateControls() {
    // A second run would append another set of buttons, and the loops that pair them by index
    // would read past the end of kButtons.
    if (m_bCreated) return;
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CToolBtn(this, spec.id, spec.up, spec.down, spec.grey, spec.tip);
        button->setFocusPolicy(Qt::NoFocus);  // the frame's keys stay the frame's
        connect(button, &CToolBtn::Command, this, [this](int id) { OnCommand(id); });
        m_Buttons.push_back(button);
    }
    ArrangeButtons();
    m_bCreated = true;
}

CToolBtn* CToolbar2::Button(int id) const {
    for (CToolBtn* button : m_Buttons)
        if (button->GetId() == id) return button;
    return nullptr;
}

void CToolbar2::ArrangeButtons() {
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        m_Buttons[i]->setGeometry(kButtons[i].x, kButtonTop, kButtonSize, kButtonSize);
    update();
}

void CToolbar2::UpdateButtonStates() {
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (kButtons[i].latched != nullptr) m_Buttons[i]->SetPressed(kButtons[i].latched(m_Frame) ? 1 : 0);
}

void CToolbar2::ReloadButtonBitmaps() {
    for (CToolBtn* button : m_Buttons) button->LoadBitmaps();
}

// Runs the action only. The latch is not set here; it follows from the frame's state at the next
// UpdateButtonStates.
void CToolbar2::OnCommand(int id) {
    const ButtonSpec* spec = FindSpec(id);
    if (spec == nullptr) return;
    switch (spec->action) {
    case Action::Command: m_pLinks->Run(spec->command); break;
    case Action::Page: m_pLinks->ShowProcessingSettings(spec->page); break;
    case Action::ChannelPage: OpenChannelPage(spec->page, spec->rightPage); break;
    case Action::Print: m_pLinks->PrintActivePlot(); break;
    }
}

// For the Scaling button (pages 1 and 6), channel 0 opens page 1, and channel 1 opens page 6 when
// scaling and calibration are independent. `kind` is fetched only because the call delivers both
// values.
void CToolbar2::OpenChannelPage(int leftPage, int rightPage) {
    int kind = 0;
    int channel = 0;
    // A failed query sets the channel back to 0, whatever the call left in it, so the left page
    // opens.
    if (!m_pLinks->GetActivePlotKind(kind, channel)) channel = 0;
    if (channel == 0) {
        m_pLinks->ShowProcessingSettings(leftPage);
    } else if (m_Frame.GetFftSettings().IndependentScalingAndCalibration) {
        m_pLinks->ShowProcessingSettings(rightPage);
    }
    // A right-channel view without independent channels has no page of its own: nothing opens.
}

// The rectangle handed to the lambda is ignored: Paint redraws the whole canvas, whichever part
// was exposed.
void CToolbar2::paintEvent(QPaintEvent* event) {
    m_Backing.Paint(*this, *event, [this](platform::Canvas& canvas, const PixelRect&) { Paint(canvas); });
}

void CToolbar2::Paint(platform::Canvas& canvas) {
    const int w = canvas.Width();
    const int h = canvas.Height();
    canvas.FillRect(PixelRect{0, 0, w, h}, platform::SystemColour(platform::SystemColourRole::ButtonFace));
    // The right edge of the rectangle is exclusive, so this is the single column w - 1, or 7999 at
    // the initial width. The edge lines come after the face fill, which would otherwise cover
    // them.
    canvas.FillRect(PixelRect{w - 1, 0, w, h}, 0);
    canvas.FillRect(PixelRect{0, 0, 1, h}, 0);
}
