/*
 * Keeps a table of cell texts, colours and borders in fixed arrays and paints all of it in one
 * routine. Writing a text, value or precision changes the arrays but schedules no paint, so the
 * owner follows its writes with InvalidateColumns. Each paint derives the row height and column
 * width from the canvas size and stores them; InvalidateColumns and the double-click handler use
 * these stored sizes to convert between pixels and cells. Mouse input leaves as posted events, so
 * the owner acts after the grid's own handler has returned.
 */
#include "utilities/CDataGrid.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>

#include "platform/core/FixedText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "utilities/DataGridFormat.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// Red in 0x00BBGGRR order. Draw looks for exactly this value to choose bold type on a canvas
// without colour.
constexpr uint32_t kPureRed = 0x0000FF;

// Where a cell's and a label's text start, right of their left edge.
constexpr int kCellTextLeft = 2;
constexpr int kLabelTextLeft = 4;

bool InRange(int index) { return index >= 0 && index < CDataGrid::kMaxCells; }

// Selects `font`, made smaller where `text` would run past `room` pixels: a text too long for
// its cell at the row's font is shown whole, smaller, instead of cut at the cell's edge.
void SetFittingFont(platform::Canvas& canvas, platform::FontSpec font, std::string_view text, int room) {
    canvas.SetFont(font);
    if (text.empty() || room <= 0) return;
    // Text width does not follow the font height exactly, so each new size is measured again. At
    // height 15, a text 120 wide with 96 pixels of room goes to 15 * 96 / 120 = 12. Taking off at
    // least one per pass makes the loop end, at height 1 at the latest.
    for (int width = canvas.TextExtent(text).width; width > room && font.height > 1;
         width = canvas.TextExtent(text).width) {
        font.height = std::max(1, std::min(font.height - 1, font.height * room / width));
        canvas.SetFont(font);
    }
}

}  // namespace

QEvent::Type DataGridEvent::EventType() {
    // Registered once, at the first call, so that all grid events share one type for the receiver
    // to compare with.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

CDataGrid::CDataGrid(QWidget* parent, int controlId) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Data"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    platform::SetControlId(this, controlId);
    setGeometry(0, 0, 100, 20);
    // m_Precision has no initial value in the class, so this must run before any value is
    // formatted.
    Reset();
    show();
}

// Schedules no repaint. With the sizes back at 0, the mouse handlers post nothing and
// InvalidateColumns repaints everything until the next Draw.
void CDataGrid::Reset() {
    for (auto& row : m_Cells)
        for (DataGridCell& cell : row) cell = DataGridCell{};
    for (DataGridLabel& label : m_Labels) label = DataGridLabel{};
    m_RowCount = 2;
    m_ColumnCount = 2;
    m_RowHeight = 0;
    m_ColumnWidth = 0;
    std::fill(std::begin(m_Precision), std::end(m_Precision), -1);
}

void CDataGrid::SetRowCount(int rows) {
    // Checked before the narrowing to uint16_t, which would turn -1 into 65535.
    if (rows < 0 || rows >= kMaxCells) return;
    m_RowCount = uint16_t(rows);
    update();
}

void CDataGrid::SetColumnCount(int columns) {
    if (columns < 0 || columns >= kMaxCells) return;
    m_ColumnCount = uint16_t(columns);
    update();
}

DataGridCell* CDataGrid::Cell(int row, int column) {
    return InRange(row) && InRange(column) ? &m_Cells[row][column] : nullptr;
}

const DataGridCell* CDataGrid::Cell(int row, int column) const {
    return InRange(row) && InRange(column) ? &m_Cells[row][column] : nullptr;
}

void CDataGrid::SetCellText(int row, int column, std::string_view text) {
    if (DataGridCell* cell = Cell(row, column)) SetFixedText(cell->Text, text);
}

void CDataGrid::SetCellValue(float value, int row, int column) {
    // Checked here because m_Precision is indexed by column before SetCellText makes its own
    // check. The number is stored as text, so a later change of precision shows only when the
    // value is set again.
    if (!Cell(row, column)) return;
    SetCellText(row, column, FormatGridValue(value, m_Precision[column]));
}

void CDataGrid::SetColumnPrecision(int column, int precision) {
    if (InRange(column)) m_Precision[column] = precision;
}

void CDataGrid::AddRowLabel(int row, std::string_view text, uint32_t background) {
    DataGridLabel* slot = std::find_if(std::begin(m_Labels), std::end(m_Labels),
                                       [](const DataGridLabel& label) { return label.InUse == 0; });
    if (slot == std::end(m_Labels)) return;
    *slot = DataGridLabel{};
    slot->InUse = 1;
    slot->Row = uint16_t(row);
    slot->FirstColumn = 0;
    slot->LastColumn = 1;
    slot->TextColour = kBlack;
    slot->BackColour = background;
    SetFixedText(slot->Text, text);
    if (!InRange(row)) return;
    // The order is left, top, right, bottom. Neighbours each draw their shared edge, so the line
    // between the two cells goes only because both drop it. The line above the label can still
    // come from the bottom border of the row above, or from the outer frame for row 0.
    const uint8_t leftPart[4] = {1, 0, 0, 1};
    const uint8_t rightPart[4] = {0, 0, 1, 1};
    std::copy(std::begin(leftPart), std::end(leftPart), m_Cells[row][0].Borders);
    std::copy(std::begin(rightPart), std::end(rightPart), m_Cells[row][1].Borders);
}

void CDataGrid::FitHeight() {
    setGeometry(x(), y(), width(), int(m_RowCount) * 16);
    update();
}

void CDataGrid::InvalidateColumns(int first, int last) {
    if (m_ColumnWidth <= 0) {
        update();
        return;
    }
    const int left = first * m_ColumnWidth;
    // The extra pixel takes in the line on the last column's right edge: with columns 50 wide,
    // column 1 alone gives 50 to 101, which includes the line at x 100.
    const int right = std::min(width(), (last + 1) * m_ColumnWidth + 1);
    if (right > left) update(QRect(left, 0, right - left, height()));
}

void CDataGrid::Draw(platform::Canvas& canvas) {
    const platform::PixelRect area{0, 0, canvas.Width(), canvas.Height()};
    canvas.Save();
    canvas.FillRect(area, kWhite);
    // A count of 0 is allowed, so the divisor is raised to 1; the loops below still use the real
    // count and draw no cells.
    const int rows = std::max<int>(m_RowCount, 1);
    const int columns = std::max<int>(m_ColumnCount, 1);
    // Rounded to the nearest pixel, so the rows need not add up to the height. For 3 rows, 50
    // pixels give 17 each and the last row is cut from 51 to 50 by std::min below, while 100
    // pixels give 33 each and leave one over.
    m_RowHeight = int(double(area.Height()) / rows + 0.5);
    m_ColumnWidth = int(double(area.Width()) / columns + 0.5);
    const int h = m_RowHeight;
    const int w = m_ColumnWidth;

    canvas.SetBackTransparent(true);
    canvas.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Baseline);
    const int fontHeight = h <= 20 ? h - 1 : int(h * 0.9);
    const platform::FontSpec normal{"Arial", fontHeight, 0};
    const platform::FontSpec bold{"Arial", fontHeight, 700};
    const bool colour = canvas.IsColour();

    for (int r = 0; r < m_RowCount; ++r) {
        for (int c = 0; c < m_ColumnCount; ++c) {
            const DataGridCell& cell = m_Cells[r][c];
            const platform::PixelRect rect{area.left + c * w + 1, area.top + r * h,
                                           std::min(area.right, area.left + (c + 1) * w),
                                           std::min(area.bottom, area.top + (r + 1) * h)};
            // The clip keeps text out of the next cell, even where the font cannot shrink enough.
            // It also trims the fill, which is made one pixel larger on each side.
            canvas.SetClipRect(rect);
            canvas.FillRect({rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}, cell.BackColour);
            const std::string_view text = FixedText(cell.Text);
            // Without colour all cell text is black, so bold type is what still sets a pure red
            // cell apart.
            SetFittingFont(canvas, colour || cell.TextColour != kPureRed ? normal : bold, text,
                           rect.Width() - kCellTextLeft - 1);
            canvas.SetTextColour(colour ? cell.TextColour : kBlack);
            canvas.TextOut(rect.left + kCellTextLeft, rect.bottom - rect.Height() / 6, text);
        }
    }

    const uint32_t buttonFace = platform::SystemColour(platform::SystemColourRole::ButtonFace);
    // Labels follow the cells so that their text lies over the columns they span. Only a
    // background equal to the button face is filled; with another one the cells' own backgrounds
    // stay visible.
    for (const DataGridLabel& label : m_Labels) {
        if (!label.InUse) continue;
        const int r = label.Row;
        const platform::PixelRect rect{area.left + label.FirstColumn * w + 1, area.top + r * h,
                                       std::min(area.right, area.left + (label.LastColumn + 1) * w),
                                       std::min(area.bottom, area.top + (r + 1) * h)};
        canvas.SetClipRect(rect);
        if (label.BackColour == buttonFace)
            canvas.FillRect({rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}, buttonFace);
        const std::string_view text = FixedText(label.Text);
        SetFittingFont(canvas, normal, text, rect.Width() - kLabelTextLeft - 1);
        canvas.SetTextColour(label.TextColour);
        canvas.TextOut(rect.left + kLabelTextLeft, rect.bottom - rect.Height() / 6, text);
    }
    canvas.ClearClip();

    // Borders come last because a cell's fill starts on its top line and would paint over the
    // bottom border of the row above.
    canvas.SetPen(platform::Pen{kBlack, 1});
    for (int r = 0; r < m_RowCount; ++r) {
        for (int c = 0; c < m_ColumnCount; ++c) {
            const uint8_t* b = m_Cells[r][c].Borders;
            const int x0 = area.left + c * w;
            const int x1 = std::min(area.right, x0 + w);
            const int y0 = area.top + r * h;
            const int y1 = std::min(area.bottom, y0 + h);
            if (b[0]) {
                canvas.MoveTo(x0, y1);
                canvas.LineTo(x0, y0);
            }
            if (b[1]) {
                canvas.MoveTo(x0, y0);
                canvas.LineTo(x1, y0);
            }
            if (b[2]) {
                canvas.MoveTo(x1, y0);
                canvas.LineTo(x1, y1);
            }
            if (b[3]) {
                canvas.MoveTo(x1, y1);
                canvas.LineTo(x0, y1);
            }
        }
    }
    canvas.FrameRect(area, kBlack);
    canvas.Restore();
}

void CDataGrid::paintEvent(QPaintEvent* event) {
    platform::Canvas canvas(*this, true);
    // Draw walks the whole grid whatever has changed; this limits its output to the region that
    // needs repainting.
    canvas.LimitTo(event->region());
    Draw(canvas);
}

void CDataGrid::PostToOwner(int message, int wparam, int lparam) {
    // Qt owns a posted event and deletes it after delivery, so there is no delete here.
    QCoreApplication::postEvent(window(), new DataGridEvent(message, wparam, lparam));
}

void CDataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_RowHeight > 0 && m_ColumnWidth > 0) {
        const QPoint at = event->position().toPoint();
        // With rows of 33 pixels, y 70 is row 2. Pixels left over by rounding give an index equal
        // to the count: y 99 in a height of 100 is row 3 of a 3-row grid.
        PostToOwner(kDataGridDoubleClick, at.y() / m_RowHeight, at.x() / m_ColumnWidth);
    }
    // Qt's default calls mousePressEvent, so a quick second right press, which arrives here, is
    // still posted as a right-click.
    QWidget::mouseDoubleClickEvent(event);
}

void CDataGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_RowHeight > 0 && m_ColumnWidth > 0) {
        const QPoint at = event->position().toPoint();
        PostToOwner(kDataGridRightClick, at.x(), at.y());
    }
    QWidget::mousePressEvent(event);
}
