/*
 * Gives grid-based tool windows their shared behaviour: child creation, sizing, painting, the
 * grid's menu and copying to the clipboard. A derived class makes its grid and buttons, then does
 * its layout in LayoutWindow, which each resize calls and which can use FitRows to pick a row
 * height. Grid notices arrive through event and go on to the overridable right-click handler.
 * Closing is handed to the frame.
 */
#include "utilities/CGridToolWindow.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <algorithm>
#include <new>

#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CDataGrid.h"
#include "utilities/UtilityClipboard.h"
#include "utilities/UtilityWindowActions.h"

CGridToolWindow::CGridToolWindow(QWidget* parent, UtilityWindowActions& actions, const char* objectName,
                                 bool buttonFace, int minRowHeight)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_Actions(actions),
      m_RowHeight(minRowHeight),
      m_bButtonFace(buttonFace) {
    setObjectName(QString::fromUtf8(objectName));
    // With this attribute Qt doesn't erase the background first, so paintEvent has to fill the
    // client area itself.
    if (buttonFace) setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(this, this);
}

CGridToolWindow::~CGridToolWindow() = default;

void CGridToolWindow::MakeGrid(int id) { m_pGrid = new CDataGrid(this, id); }

QPushButton* CGridToolWindow::MakeButton(const char* caption, int id) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    platform::SetControlId(button, id);
    return button;
}

// The grid must exist before this call. With 3 rows, a height of 100 and a strip of 20, a row gets
// 80 / 3 = 26 pixels if the limits allow it. An empty grid counts as one row, which avoids a
// division by zero.
int CGridToolWindow::FitRows(int columns, int strip, int minRow, int maxRow, int (*columnWidth)(int rowHeight)) {
    const int rows = std::max(m_pGrid->RowCount(), 1);
    m_RowHeight = std::clamp((height() - strip) / rows, minRow, maxRow);
    const int minWidth = columns * columnWidth(m_RowHeight);
    const int minHeight = rows * m_RowHeight + strip;
    // The window only grows here. The resize can re-enter LayoutWindow through resizeEvent, so an
    // override needs a guard such as m_bLayingOut.
    if (width() < minWidth || height() < minHeight) resize(std::max(width(), minWidth), std::max(height(), minHeight));
    return height() - strip;
}

void CGridToolWindow::OnGridRightClick(const QPoint&) {}

int CGridToolWindow::TrackGridMenu(const QPoint& at, std::initializer_list<const char*> items) {
    QMenu menu(this);
    for (const char* item : items) menu.addAction(QString::fromUtf8(item));
    QAction* chosen = menu.exec(m_pGrid->mapToGlobal(at));
    return chosen ? int(menu.actions().indexOf(chosen)) : -1;
}

void CGridToolWindow::CopyTextToClipboard(const std::function<std::string()>& text, const char* failure) {
    std::string copy;
    try {
        // The text is complete before the clipboard is touched, so running out of memory here
        // leaves the old clipboard contents in place.
        copy = text();
    } catch (const std::bad_alloc&) {
        platform::ShowErrorMessage(failure);
        return;
    }
    PutTextOnClipboard(copy);
}

void CGridToolWindow::closeEvent(QCloseEvent* event) {
    // The frame closes the window through its toggle command, which records the placement.
    event->ignore();
    m_Actions.PostUtilityCloseNotice(this);
}

void CGridToolWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutWindow();
}

void CGridToolWindow::paintEvent(QPaintEvent* event) {
    if (!m_bButtonFace) {
        QWidget::paintEvent(event);
        return;
    }
    platform::Canvas canvas(*this, true);
    canvas.LimitTo(event->region());
    canvas.FillRect({0, 0, width(), height()}, platform::SystemColour(platform::SystemColourRole::ButtonFace));
}

bool CGridToolWindow::event(QEvent* event) {
    // Grid notices are consumed here whatever their message; other events go to QWidget, which
    // also dispatches the close, resize and paint handlers.
    if (event->type() == DataGridEvent::EventType()) {
        const auto* notice = static_cast<const DataGridEvent*>(event);
        if (notice->Message() == kDataGridRightClick && m_pGrid)
            OnGridRightClick(QPoint(notice->WParam(), notice->LParam()));
        return true;
    }
    return QWidget::event(event);
}
