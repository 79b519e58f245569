/*
 * Shows each channel's alert message in a grid row and switches the beep flags, reading and
 * writing the caller's records directly. Create makes the controls and runs InitializeWindow,
 * which lays out the grid and then the window; later size changes come in through LayoutWindow.
 * LayoutGrid rebuilds the rows and sets the box from the records, while UpdateGrid renews only
 * messages and colours, enough for a change of alarm state. The two channels share one looping
 * sound.
 */
#include "utilities/CAlertsView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <cstring>
#include <string_view>

#include "analysis/FftSettings.h"
#include "analysis/TProcessingChain.h"
#include "platform/core/LoopingSound.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/AlertChannelSettings.h"
#include "utilities/CDataGrid.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"

namespace {

const platform::FontSpec kFont{"Arial", 15, 0};

}  // namespace

CAlertsView::CAlertsView(const UtilityWindowContext& context, AlertChannelSettings* alerts)
    : CGridToolWindow(context.parent, context.actions, "Alerts Viewer", true, kMinRowHeight),
      m_Chain(context.chain),
      m_Fft(context.fft),
      m_pAlerts(alerts) {}

CAlertsView::~CAlertsView() = default;

void CAlertsView::Create(const platform::ScreenRect& rect, bool hidden) {
    platform::PlaceWindow(*this, rect);
    MakeGrid(IDC_GRID);
    m_pSettings = MakeButton("Settings...", IDC_SETTINGS);
    m_pBeep = new QCheckBox(QStringLiteral("Enable Alert Beep"), this);
    m_pBeep->setFocusPolicy(Qt::NoFocus);
    platform::SetControlId(m_pBeep, IDC_BEEP);
    connect(m_pSettings, &QPushButton::clicked, this, [this] { m_Actions.EditAlertSettings(); });
    connect(m_pBeep, &QCheckBox::toggled, this, [this](bool checked) { OnEnableBeep(checked); });
    InitializeWindow();
    if (!hidden) show();
}

void CAlertsView::InitializeWindow() {
    setWindowTitle(QStringLiteral("Alerts"));
    const QFont font = platform::ResolveFont(kFont);
    m_pSettings->setFont(font);
    m_pBeep->setFont(font);
    // LayoutGrid comes first because LayoutWindow passes the grid's column count to FitRows.
    LayoutGrid();
    LayoutWindow();
    update();
}

// Counts up to the last channel that has a spectrum, so row numbers and record indexes stay
// matched: a spectrum at index 1 alone gives 2, not 1.
int CAlertsView::ResultCount() const {
    int n = 0;
    for (int c = 0; c < 2; ++c)
        if (m_Chain.ChannelSpectrum(m_Fft.ChannelProcessing, c)) n = c + 1;
    return n;
}

void CAlertsView::LayoutGrid() {
    if (!m_pGrid) return;
    m_pGrid->Reset();
    const int n = ResultCount();
    m_pGrid->SetRowCount(n);
    m_pGrid->SetColumnCount(1);
    m_pGrid->SetCellText(0, 0, "");
    UpdateGrid();
    // One enabled channel with its beep on is enough to check the box; a disabled channel's flag
    // is not looked at.
    bool beep = false;
    for (int c = 0; c < n; ++c)
        beep = beep || (m_pAlerts[c].Enable && m_pAlerts[c].EnableBeep);
    // Without the blocker setChecked could emit toggled, and OnEnableBeep would give every enabled
    // channel the same flag: with only the left set to beep, a mere relayout could switch the
    // right on too.
    const QSignalBlocker quiet(m_pBeep);
    m_pBeep->setChecked(beep);
}

void CAlertsView::UpdateGrid() {
    if (!m_pGrid) return;
    const int n = ResultCount();
    for (int row = 0; row < n; ++row) {
        const AlertChannelSettings& alert = m_pAlerts[row];
        DataGridCell& cell = *m_pGrid->Cell(row, 0);
        if (!alert.Enable) {
            m_pGrid->SetCellText(row, 0, "Alerts disabled");
            cell.TextColour = 0x000000;
        } else if (alert.AlarmActive) {
            m_pGrid->SetCellText(row, 0,
                                 std::string_view(alert.MessageOn, strnlen(alert.MessageOn, sizeof alert.MessageOn)));
            cell.TextColour = kAlarmColour;
        } else {
            m_pGrid->SetCellText(
                row, 0, std::string_view(alert.MessageOff, strnlen(alert.MessageOff, sizeof alert.MessageOff)));
            cell.TextColour = 0x000000;
        }
    }
    if (n > 0) m_pGrid->InvalidateColumns(0, 0);
}

void CAlertsView::LayoutWindow() {
    if (!m_pGrid || m_bLayingOut) return;
    // FitRows may resize the window, which would bring the size handler back in here; the flag
    // ends that inner call.
    m_bLayingOut = true;
    const int strip = FitRows(m_pGrid->ColumnCount(), kButtonStrip, kMinRowHeight, kMaxRowHeight, StripColumnWidth);
    m_pGrid->setGeometry(0, 0, width(), strip);
    m_pSettings->setGeometry(1, strip + 1, 78, 18);
    m_pBeep->setGeometry(84, strip + 1, 160, 18);
    m_bLayingOut = false;
    LayoutGrid();
}

void CAlertsView::OnEnableBeep(bool checked) {
    bool start = false;
    for (int c = 0; c < 2; ++c) {
        AlertChannelSettings& alert = m_pAlerts[c];
        // A disabled channel keeps its flag for when it is enabled again.
        if (!alert.Enable) continue;
        alert.EnableBeep = checked ? 1 : 0;
        // The sound starts at once only if an alarm is already on during a run; otherwise just the
        // flag changes.
        if (checked && m_Actions.IsRunning() && alert.AlarmActive) {
            alert.BeepPlaying = 1;
            start = true;
        }
    }
    if (start) {
        platform::PlayLoopingSound("AlertBeep.wav");
    } else if (!checked) {
        platform::StopLoopingSound();
        // Both marks are cleared, disabled channels included, because the sound just stopped was
        // shared.
        for (int c = 0; c < 2; ++c) m_pAlerts[c].BeepPlaying = 0;
    }
}
