#include "utilities/CAlertsView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/CMainFrame.h"
#include "platform/core/LoopingSound.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CDataGrid.h"

namespace {

const platform::FontSpec kFont{"Arial", 15, 0};

uint32_t ButtonFace() { return platform::SystemColour(platform::SystemColourRole::ButtonFace); }

}  // namespace

CAlertsView::CAlertsView(CMainFrame& frame)
    : QWidget(frame.MainWindow(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint),
      m_Frame(frame) {
    setObjectName(QStringLiteral("Alerts Viewer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(this, this);
}

CAlertsView::~CAlertsView() = default;

void CAlertsView::Create(const platform::ScreenRect& rect, bool hidden) {
    platform::PlaceWindow(*this, rect);
    m_pGrid = new CDataGrid(this, IDC_GRID);
    m_pSettings = new QPushButton(QStringLiteral("Settings..."), this);
    m_pSettings->setAutoDefault(false);
    m_pSettings->setFocusPolicy(Qt::NoFocus);
    platform::SetControlId(m_pSettings, IDC_SETTINGS);
    m_pBeep = new QCheckBox(QStringLiteral("Enable Alert Beep"), this);
    m_pBeep->setFocusPolicy(Qt::NoFocus);
    platform::SetControlId(m_pBeep, IDC_BEEP);
    connect(m_pSettings, &QPushButton::clicked, this, [this] { m_Frame.EditAlertSettings(); });
    connect(m_pBeep, &QCheckBox::toggled, this, [this](bool checked) { OnEnableBeep(checked); });
    InitializeWindow();
    if (!hidden) show();
}

void CAlertsView::InitializeWindow() {
    setWindowTitle(QStringLiteral("Alerts"));
    const QFont font = platform::ResolveFont(kFont);
    m_pSettings->setFont(font);
    m_pBeep->setFont(font);
    LayoutGrid();
    LayoutWindow();
    update();
}

int CAlertsView::ResultCount() const {
    int n = 0;
    for (int c = 0; c < 2; ++c)
        if (m_Frame.GetChannelSpectralData(c)) n = c + 1;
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
    bool beep = false;
    for (int c = 0; c < n; ++c)
        beep = beep || (m_Frame.m_AlertSettings[c].Enable && m_Frame.m_AlertSettings[c].EnableBeep);
    const QSignalBlocker quiet(m_pBeep);
    m_pBeep->setChecked(beep);
}

void CAlertsView::UpdateGrid() {
    if (!m_pGrid) return;
    const int n = ResultCount();
    for (int row = 0; row < n; ++row) {
        const AlertChannelSettings& alert = m_Frame.m_AlertSettings[row];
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
    m_bLayingOut = true;
    const int rows = std::max(m_pGrid->RowCount(), 1);
    const int columns = m_pGrid->ColumnCount();
    m_RowHeight = std::clamp((height() - kButtonStrip) / rows, kMinRowHeight, kMaxRowHeight);
    const int minWidth = columns * (m_RowHeight + 5) * 2;
    const int minHeight = rows * m_RowHeight + kButtonStrip;
    if (width() < minWidth || height() < minHeight) resize(std::max(width(), minWidth), std::max(height(), minHeight));
    const int strip = height() - kButtonStrip;
    m_pGrid->setGeometry(0, 0, width(), strip);
    m_pSettings->setGeometry(1, strip + 1, 78, 18);
    m_pBeep->setGeometry(84, strip + 1, 160, 18);
    m_bLayingOut = false;
    LayoutGrid();
}

void CAlertsView::OnEnableBeep(bool checked) {
    bool start = false;
    for (AlertChannelSettings& alert : m_Frame.m_AlertSettings) {
        if (!alert.Enable) continue;
        alert.EnableBeep = checked ? 1 : 0;
        if (checked && m_Frame.m_bRunning && alert.AlarmActive) {
            alert.BeepPlaying = 1;
            start = true;
        }
    }
    if (start) {
        platform::PlayLoopingSound("AlertBeep.wav");
    } else if (!checked) {
        platform::StopLoopingSound();
        for (AlertChannelSettings& alert : m_Frame.m_AlertSettings) alert.BeepPlaying = 0;
    }
}

void CAlertsView::closeEvent(QCloseEvent* event) {
    event->ignore();
    m_Frame.PostUtilityCloseNotice(this);
}

void CAlertsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutWindow();
}

void CAlertsView::paintEvent(QPaintEvent* event) {
    platform::Canvas canvas(*this, true);
    canvas.LimitTo(event->region());
    canvas.FillRect({0, 0, width(), height()}, ButtonFace());
}

bool CAlertsView::event(QEvent* event) {
    // A right click (or double-click) on the grid does nothing here.
    if (event->type() == DataGridEvent::EventType()) return true;
    return QWidget::event(event);
}
