#include "utilities/CSELView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <algorithm>
#include <new>
#include <vector>

#include "app/CMainFrame.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CDataGrid.h"
#include "utilities/CSELSetStartLevelDialog.h"
#include "utilities/CSELViewOptionsDialog.h"
#include "utilities/CselRules.h"
#include "utilities/UtilityClipboard.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
const platform::FontSpec kControlFont{"Arial", 15, 0};

// The starting levels entered last in this program run.
double g_StartLevel[2] = {0.0, 0.0};

uint32_t ButtonFace() { return platform::SystemColour(platform::SystemColourRole::ButtonFace); }

}  // namespace

CSELView::CSELView(CMainFrame& frame)
    : QWidget(frame.MainWindow(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint),
      m_Frame(frame) {
    setObjectName(QStringLiteral("CSEL Viewer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(this, this);
}

CSELView::~CSELView() = default;

void CSELView::Create(const platform::ScreenRect& rect, bool hidden) {
    // A stored or default rectangle may be empty; the size handler grows it to fit the grid.
    platform::PlaceWindow(*this, rect);
    m_pGrid = new CDataGrid(this, IDC_GRID);
    m_pOptions = new QPushButton(QStringLiteral("Options..."), this);
    m_pReset = new QPushButton(QStringLiteral("Reset"), this);
    m_pBeep = new QCheckBox(QStringLiteral("Enable Alert Beep"), this);
    platform::SetControlId(m_pOptions, IDC_OPTIONS);
    platform::SetControlId(m_pReset, IDC_RESET);
    platform::SetControlId(m_pBeep, IDC_BEEP);
    for (QPushButton* button : {m_pOptions, m_pReset}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_pBeep->setFocusPolicy(Qt::NoFocus);
    connect(m_pOptions, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(m_pReset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_pBeep, &QCheckBox::toggled, this,
            [this](bool on) { m_Frame.m_CselSettings.bEnableAlertBeep = on ? 1 : 0; });
    InitializeWindow();
    if (!hidden) show();
}

void CSELView::InitializeWindow() {
    setWindowTitle(QStringLiteral("Cummulative Sound Exposure Level (cSEL)"));
    const QFont font = platform::ResolveFont(kControlFont);
    m_pOptions->setFont(font);
    m_pReset->setFont(font);
    m_pBeep->setFont(font);
    LayoutGrid();
    LayoutWindow();
    update();
}

bool CSELView::Stereo() const { return m_Frame.m_FftSettings.Format.NumChannels == 2; }

void CSELView::LayoutGrid() {
    if (!m_pGrid) return;
    m_pGrid->Reset();
    m_pGrid->SetColumnCount(2);
    m_pGrid->SetRowCount(Stereo() ? 2 : 1);
    m_pGrid->SetCellText(0, 0, "");
    m_pGrid->SetCellText(0, 1, "");
    m_pGrid->SetColumnPrecision(0, 2);
    Update();
}

void CSELView::Update() {
    if (!m_pGrid) return;
    const TWaveFile* wave = m_Frame.m_pWaveFile;
    const CselSettings& settings = m_Frame.m_CselSettings;
    bool exceeded = false;
    for (int channel = 0; channel < (Stereo() ? 2 : 1); ++channel) {
        const CalibrationSettings& calibration = m_Frame.m_Calibration[channel];
        DataGridCell& cell = *m_pGrid->Cell(channel, 0);
        if (wave) {
            const double level = wave->GetEnergyLevel(channel, &calibration);
            m_pGrid->SetCellValue(float(level), channel, 0);
            const bool over =
                CselExceeds(level, channel == 0 ? settings.ThresholdLimitDB_L : settings.ThresholdLimitDB_R);
            cell.TextColour = over ? kExceededColour : kBlack;
            exceeded = exceeded || over;
        } else {
            m_pGrid->SetCellValue(0.0f, channel, 0);
            cell.TextColour = kBlack;
        }
        m_pGrid->SetCellText(channel, 1, CselUnitLabel(calibration));
    }
    if (m_Frame.m_bRunning && settings.bEnableAlertBeep && exceeded) m_Frame.PlayAlertBeepOnce();
    m_pGrid->InvalidateColumns(0, 0);
}

void CSELView::OnReset() {
    const platform::MessageBoxAnswer answer = platform::ShowMessageBox(
        "This will clear the cSEL and start over - are you sure you want to do this?", platform::kProductTitle,
        platform::MessageBoxIcon::Question, platform::MessageBoxButtons::YesNo);
    if (answer != platform::MessageBoxAnswer::Yes) return;
    m_Frame.m_CselSettings.SumLeft = m_Frame.m_CselSettings.SumRight = 0.0;
    if (TWaveFile* wave = m_Frame.m_pWaveFile) wave->m_EnergySum[0] = wave->m_EnergySum[1] = 0.0;
    Update();
    update();
}

void CSELView::OnOptions() {
    CSELViewOptionsDialog dialog(m_Frame.m_CselSettings, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    m_Frame.m_CselSettings = dialog.Settings();
    if (m_pBeep) m_pBeep->setChecked(m_Frame.m_CselSettings.bEnableAlertBeep != 0);
    Update();
}

void CSELView::OnSetStartLevel() {
    const bool stereo = Stereo();
    CSELSetStartLevelDialog dialog(g_StartLevel[0], g_StartLevel[1], stereo, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    g_StartLevel[0] = dialog.Left();
    g_StartLevel[1] = dialog.Right();
    CselSettings& settings = m_Frame.m_CselSettings;
    settings.bResetOnStart = 0;
    TWaveFile* wave = m_Frame.m_pWaveFile;
    // The wave's own rate, so that the level it reads back is the one entered.
    const double rate = wave && wave->m_Format.SamplingRate ? double(wave->m_Format.SamplingRate)
                                                            : double(m_Frame.m_FftSettings.Format.SamplingRate);
    settings.SumLeft = CselStartingSum(m_Frame.m_Calibration[0], g_StartLevel[0], rate);
    if (stereo) settings.SumRight = CselStartingSum(m_Frame.m_Calibration[1], g_StartLevel[1], rate);
    if (wave) {
        wave->m_bEnergyOn = 1;
        wave->m_EnergySum[0] = settings.SumLeft;
        wave->m_EnergySum[1] = settings.SumRight;
    }
    Update();
    update();
}

void CSELView::LayoutWindow() {
    if (!m_pGrid || m_bLayingOut) return;
    m_bLayingOut = true;
    const int rows = std::max(m_pGrid->RowCount(), 1);
    const int columns = m_pGrid->ColumnCount();
    m_RowHeight = std::clamp((height() - kButtonStrip) / rows, kMinRowHeight, kMaxRowHeight);
    const int minWidth = columns * (m_RowHeight + 5) * 2;
    const int minHeight = rows * m_RowHeight + kButtonStrip;
    if (width() < minWidth || height() < minHeight) resize(std::max(width(), minWidth), std::max(height(), minHeight));
    const int strip = height() - kButtonStrip;
    m_pGrid->setGeometry(0, 0, width(), strip);
    m_pOptions->setGeometry(1, strip + 1, 78, 18);
    m_pReset->setGeometry(82, strip + 1, 80, 18);
    m_pBeep->setGeometry(166, strip + 1, 240, 18);
    {
        const QSignalBlocker quiet(m_pBeep);
        m_pBeep->setChecked(m_Frame.m_CselSettings.bEnableAlertBeep != 0);
    }
    LayoutGrid();
    m_bLayingOut = false;
}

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
    std::string text;
    try {
        text = ClipboardText();
    } catch (const std::bad_alloc&) {
        platform::ShowErrorMessage("CopyToClipboard() - insufficient memory");
        return;
    }
    PutTextOnClipboard(text);
}

void CSELView::closeEvent(QCloseEvent* event) {
    // The frame closes the window through its toggle command, which records the placement.
    event->ignore();
    m_Frame.PostUtilityCloseNotice(this);
}

void CSELView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutWindow();
}

void CSELView::paintEvent(QPaintEvent* event) {
    platform::Canvas canvas(*this, true);
    canvas.LimitTo(event->region());
    canvas.FillRect({0, 0, width(), height()}, ButtonFace());
}

bool CSELView::event(QEvent* event) {
    if (event->type() == DataGridEvent::EventType()) {
        const auto* notice = static_cast<const DataGridEvent*>(event);
        if (notice->Message() == kDataGridRightClick && m_pGrid) {
            QMenu menu(this);
            QAction* copy = menu.addAction(QStringLiteral("Copy to clipboard"));
            QAction* start = menu.addAction(QStringLiteral("Set Starting cSEL value"));
            QAction* chosen = menu.exec(m_pGrid->mapToGlobal(QPoint(notice->WParam(), notice->LParam())));
            if (chosen == copy) CopyToClipboard();
            if (chosen == start) OnSetStartLevel();
        }
        return true;
    }
    return QWidget::event(event);
}
