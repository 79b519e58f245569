/*
 * Shows the cumulative sound exposure level of the current wave in a small grid, one row per
 * channel with the level and its unit, above a strip of buttons. Create builds the controls,
 * LayoutWindow divides the area between grid and strip, LayoutGrid sets the rows, and Update fills
 * them and gives the alert. The running energy is held twice, in m_Settings and in the wave, so
 * resetting or setting a start level writes both before calling Update, which reads the wave.
 */
#include "utilities/CSELView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "analysis/FftSettings.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CDataGrid.h"
#include "utilities/CSELSetStartLevelDialog.h"
#include "utilities/CSELViewOptionsDialog.h"
#include "utilities/CselRules.h"
#include "utilities/CselSettings.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
const platform::FontSpec kControlFont{"Arial", 15, 0};

// The starting levels entered last in this program run.
double g_StartLevel[2] = {0.0, 0.0};

}  // namespace

// Makes no controls; they exist only after Create, which is why the layout and update methods test
// m_pGrid first.
CSELView::CSELView(const UtilityWindowContext& context, CselSettings& settings)
    : CGridToolWindow(context.parent, context.actions, "CSEL Viewer", true, kMinRowHeight),
      m_Fft(context.fft),
      m_Calibration(context.calibration),
      m_Settings(settings) {}

CSELView::~CSELView() = default;

void CSELView::Create(const platform::ScreenRect& rect, bool hidden) {
    // A stored or default rectangle may be empty; the size handler grows it to fit the grid.
    platform::PlaceWindow(*this, rect);
    MakeGrid(IDC_GRID);
    m_pOptions = MakeButton("Options...", IDC_OPTIONS);
    m_pReset = MakeButton("Reset", IDC_RESET);
    m_pBeep = new QCheckBox(QStringLiteral("Enable Alert Beep"), this);
    platform::SetControlId(m_pBeep, IDC_BEEP);
    m_pBeep->setFocusPolicy(Qt::NoFocus);
    connect(m_pOptions, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(m_pReset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_pBeep, &QCheckBox::toggled, this,
            [this](bool on) { m_Settings.bEnableAlertBeep = on ? 1 : 0; });
    // Must follow the creation of all three strip controls, because InitializeWindow uses their
    // pointers without testing them.
    InitializeWindow();
    if (!hidden) show();
}

void CSELView::InitializeWindow() {
    setWindowTitle(QStringLiteral("Cummulative Sound Exposure Level (cSEL)"));
    const QFont font = platform::ResolveFont(kControlFont);
    m_pOptions->setFont(font);
    m_pReset->setFont(font);
    m_pBeep->setFont(font);
    // The grid comes first because LayoutWindow passes its column count to FitRows, and that count
    // is set to 2 in LayoutGrid.
    LayoutGrid();
    LayoutWindow();
    update();
}

// Follows the format in the FFT settings, not that of the current wave; any channel count other
// than 2 is treated as mono.
bool CSELView::Stereo() const { return m_Fft.Format.NumChannels == 2; }

void CSELView::LayoutGrid() {
    if (!m_pGrid) return;
    m_pGrid->Reset();
    m_pGrid->SetColumnCount(2);
    // Update writes row 1 in stereo, so after a change of channel count this method has to run
    // before Update does.
    m_pGrid->SetRowCount(Stereo() ? 2 : 1);
    m_pGrid->SetCellText(0, 0, "");
    m_pGrid->SetCellText(0, 1, "");
    m_pGrid->SetColumnPrecision(0, 2);
    // Reset has emptied the grid, so the levels and units are filled in again at once.
    Update();
}

// Without a current wave each channel shows 0 in black. With one, each level is compared with its
// own channel's limit, and either channel over its limit is enough for the alert.
void CSELView::Update() {
    if (!m_pGrid) return;
    const TWaveFile* wave = m_Actions.CurrentWave();
    const CselSettings& settings = m_Settings;
    bool exceeded = false;
    for (int channel = 0; channel < (Stereo() ? 2 : 1); ++channel) {
        const CalibrationSettings& calibration = m_Calibration[channel];
        DataGridCell& cell = *m_pGrid->Cell(channel, 0);
        if (wave) {
            const double level = wave->GetEnergyLevel(channel, &calibration);
            m_pGrid->SetCellValue(float(level), channel, 0);
            // The comparison uses the full double; only the displayed value is narrowed to float.
            const bool over =
                CselExceeds(level, channel == 0 ? settings.ThresholdLimitDB_L : settings.ThresholdLimitDB_R);
            // The colour is set on every pass, so a cell turns black again once its level no
            // longer exceeds the limit.
            cell.TextColour = over ? kExceededColour : kBlack;
            exceeded = exceeded || over;
        } else {
            m_pGrid->SetCellValue(0.0f, channel, 0);
            cell.TextColour = kBlack;
        }
        m_pGrid->SetCellText(channel, 1, CselUnitLabel(calibration));
    }
    // Placed after the loop so that two channels over their limits ask for one beep, not two. A
    // stopped analyzer stays silent but still shows the colour.
    if (m_Actions.IsRunning() && settings.bEnableAlertBeep && exceeded) m_Actions.PlayAlertBeepOnce();
    m_pGrid->InvalidateColumns(0, 0);
}

void CSELView::OnReset() {
    const platform::MessageBoxAnswer answer = platform::ShowMessageBox(
        "This will clear the cSEL and start over - are you sure you want to do this?", platform::kProductTitle,
        platform::MessageBoxIcon::Question, platform::MessageBoxButtons::YesNo);
    if (answer != platform::MessageBoxAnswer::Yes) return;
    // Both copies of the sums are cleared; clearing only the settings would leave Update showing
    // the wave's old level.
    m_Settings.SumLeft = m_Settings.SumRight = 0.0;
    if (TWaveFile* wave = m_Actions.CurrentWave()) wave->m_EnergySum[0] = wave->m_EnergySum[1] = 0.0;
    Update();
    update();
}

void CSELView::OnOptions() {
    CSELViewOptionsDialog dialog(m_Settings, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    m_Settings = dialog.Settings();
    if (m_pBeep) m_pBeep->setChecked(m_Settings.bEnableAlertBeep != 0);
    Update();
}

// Turns the entered decibels into energy sums, using each channel's calibration and the sampling
// rate, and puts them where the accumulation continues.
void CSELView::OnSetStartLevel() {
    const bool stereo = Stereo();
    CSELSetStartLevelDialog dialog(g_StartLevel[0], g_StartLevel[1], stereo, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    g_StartLevel[0] = dialog.Left();
    // In mono the dialog returns 0.0 for the right channel, and that is what the next opening
    // starts from.
    g_StartLevel[1] = dialog.Right();
    CselSettings& settings = m_Settings;
    settings.bResetOnStart = 0;
    TWaveFile* wave = m_Actions.CurrentWave();
    // The wave's own rate, so that the level it reads back is the one entered.
    const double rate = wave && wave->m_Format.SamplingRate ? double(wave->m_Format.SamplingRate)
                                                            : double(m_Fft.Format.SamplingRate);
    // Without a wave, or with a wave whose rate is 0, the rate of the FFT settings is used
    // instead. In mono SumRight keeps its earlier value.
    settings.SumLeft = CselStartingSum(m_Calibration[0], g_StartLevel[0], rate);
    if (stereo) settings.SumRight = CselStartingSum(m_Calibration[1], g_StartLevel[1], rate);
    if (wave) {
        wave->m_bEnergyOn = 1;
        wave->m_EnergySum[0] = settings.SumLeft;
        wave->m_EnergySum[1] = settings.SumRight;
    }
    Update();
    update();
}

void CSELView::LayoutWindow() {
    // The flag stops a nested call, such as one from a resize during fitting, from starting a
    // second layout inside this one.
    if (!m_pGrid || m_bLayingOut) return;
    m_bLayingOut = true;
    // The result is both the grid's height and the top of the strip: with 60, the grid fills 0 to
    // 59 and the buttons start at 61.
    const int strip = FitRows(m_pGrid->ColumnCount(), kButtonStrip, kMinRowHeight, kMaxRowHeight, StripColumnWidth);
    m_pGrid->setGeometry(0, 0, width(), strip);
    m_pOptions->setGeometry(1, strip + 1, 78, 18);
    m_pReset->setGeometry(82, strip + 1, 80, 18);
    m_pBeep->setGeometry(166, strip + 1, 240, 18);
    {
        // Without the blocker, setChecked could fire the toggled handler, which writes the flag
        // back to the settings although the user clicked nothing.
        const QSignalBlocker quiet(m_pBeep);
        m_pBeep->setChecked(m_Settings.bEnableAlertBeep != 0);
    }
    LayoutGrid();
    m_bLayingOut = false;
}

// Puts a tab between level and unit and ends rows with CR LF, so the text pastes into a
// spreadsheet as two columns.
std::string CSELView::ClipboardText() const {
    std::string text;
    if (!m_pGrid) return text;
    for (int row = 0; row <= m_pGrid->RowCount(); ++row) {
        text += m_pGrid->Cell(row, 0)->Text;
        text += '\t';
        text += m_pGrid->Cell(row, 1)->Text;
        text += "\r\n";
    }
    return text;
}

void CSELView::CopyToClipboard() {
    CopyTextToClipboard([this] { return ClipboardText(); }, "CopyToClipboard() - insufficient memory");
}

void CSELView::OnGridRightClick(const QPoint& at) {
    // The cases follow the order of the labels passed in, so a new menu item must be added in both
    // places.
    switch (TrackGridMenu(at, {"Copy to clipboard", "Set Starting cSEL value"})) {
    case 0: CopyToClipboard(); break;
    case 1: OnSetStartLevel(); break;
    default: break;
    }
}
