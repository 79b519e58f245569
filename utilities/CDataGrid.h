#pragma once
// CDataGrid: the owner-drawn table the single-value utility windows show their readings in: up
// to 59 by 59 text cells with their own colours and borders, labels that span columns of a row,
// and a number format per column. It owns nothing but its fixed arrays, so owners rewrite texts
// after every analysed block without allocation, and repaint only the columns they changed.
//
// A double-click on a cell and a right-button press are posted to the grid's top-level window
// as a DataGridEvent (kDataGridDoubleClick: row and column; kDataGridRightClick: x and y in grid
// coordinates); nothing is posted before the first paint. The owner creates the grid as a child
// widget, keeps a raw pointer and deletes it (or lets Qt delete it with the parent).
// GUI thread only.
#include <QEvent>
#include <QWidget>
#include <cstdint>
#include <string_view>

namespace platform {
class Canvas;
}

struct DataGridCell {
    uint32_t TextColour = 0;  // 0x00BBGGRR
    uint32_t BackColour = 0xFFFFFF;
    char Text[80] = {};                 // up to 79 characters
    uint8_t Borders[4] = {1, 1, 1, 1};  // left, top, right, bottom: 1 draws that edge in black
};

struct DataGridLabel {
    uint8_t InUse = 0;
    uint16_t Row = 0;
    uint16_t FirstColumn = 0;  // both inclusive
    uint16_t LastColumn = 0;
    uint32_t TextColour = 0;
    uint32_t BackColour = 0xFFFFFF;
    char Text[256] = {};  // up to 255 characters
};

// The grid's notices to its top-level window.
inline constexpr int kDataGridDoubleClick = 1625;
inline constexpr int kDataGridRightClick = 1626;

class DataGridEvent : public QEvent {
public:
    static QEvent::Type EventType();
    DataGridEvent(int message, int wparam, int lparam)
        : QEvent(EventType()), m_Message(message), m_WParam(wparam), m_LParam(lparam) {}
    int Message() const { return m_Message; }
    int WParam() const { return m_WParam; }
    int LParam() const { return m_LParam; }

private:
    int m_Message;
    int m_WParam;
    int m_LParam;
};

class CDataGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCells = 60;
    static constexpr int kMaxLabels = 200;

    // A visible child of `parent` at (0, 0, 100, 20) with the window text "Data", reset.
    explicit CDataGrid(QWidget* parent, int controlId = 0);

    // Every cell back to its default, every label slot free, 2 rows and 2 columns, row height
    // and column width 0, every column precision −1 (automatic).
    void Reset();
    // Counts below 60 are taken (and the grid repainted); larger requests leave the count.
    void SetRowCount(int rows);
    void SetColumnCount(int columns);
    int RowCount() const { return m_RowCount; }
    int ColumnCount() const { return m_ColumnCount; }
    // The text cut to 79 characters; rows and columns outside 0 to 59 are ignored.
    void SetCellText(int row, int column, std::string_view text);
    // The value formatted by the column's precision (FormatGridValue).
    void SetCellValue(float value, int row, int column);
    // 0 to 6 decimals, or −1 for the automatic format; columns outside 0 to 59 are ignored.
    void SetColumnPrecision(int column, int precision);
    // The cell for its colours and borders; nullptr outside 0 to 59.
    DataGridCell* Cell(int row, int column);
    const DataGridCell* Cell(int row, int column) const;
    const DataGridLabel& Label(int slot) const { return m_Labels[slot]; }
    // A label over columns 0 and 1 of the row in the first free slot (none free: nothing), black
    // text, the text cut to 255 characters; cells (row, 0) and (row, 1) then keep only their
    // outer and bottom borders, so that they read as one.
    void AddRowLabel(int row, std::string_view text, uint32_t background);
    // Keeps left, top and width and makes the height row count × 16 pixels.
    void FitHeight();
    // Repaints, without erasing, the columns from `first` to `last` (all until the first paint).
    void InvalidateColumns(int first, int last);

    // The sizes the last paint used; 0 until the first paint.
    int RowHeight() const { return m_RowHeight; }
    int ColumnWidth() const { return m_ColumnWidth; }

    // The whole grid on a canvas of the widget's size (also a printer's or an image's); stores
    // the row height and column width for the mouse.
    void Draw(platform::Canvas& canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PostToOwner(int message, int wparam, int lparam);

    uint16_t m_RowCount = 2;
    uint16_t m_ColumnCount = 2;
    int32_t m_RowHeight = 0;
    int32_t m_ColumnWidth = 0;
    DataGridCell m_Cells[kMaxCells][kMaxCells];
    DataGridLabel m_Labels[kMaxLabels];
    int32_t m_Precision[kMaxCells];
};
