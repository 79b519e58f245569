/*
 * Lays out two result grids side by side for a stereo result and closes the window up when there
 * is less to show. The constructor builds the full-size form; DoModal then has OnInitDialog fill
 * the grids and shrink the form before the modal loop starts. The same two tables, not the grids,
 * supply the clipboard text.
 */
#include "analysis/CCalculatedResultsDlg.h"

#include <QLabel>
#include <QPushButton>
#include <vector>

#include "analysis/ResultsTable.h"
#include "platform/core/ClipboardService.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/CDataGrid.h"

namespace {
constexpr int kMargin = 12;
constexpr int kGridTop = 34;
constexpr int kRowHeight = 16;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 28;
constexpr int kFullRows = 8;
}  // namespace

CCalculatedResultsDlg::CCalculatedResultsDlg(QWidget* parent, const char* title, const ResultsTable* left,
                                             const ResultsTable* right)
    : QDialog(parent), m_Title(title ? title : ""), m_pLeft(left), m_pRight(right) {
    setWindowTitle(QStringLiteral("Calculation Results"));
    // The right column starts at 12 * 2 + 480 = 504, so the full width is 504 + 480 + 12 = 996 and
    // the buttons start at 34 + 8 * 16 + 24 = 186.
    const int rightX = kMargin * 2 + kGridWidth;
    m_pLeftLabel = new QLabel(QStringLiteral("Left Channel"), this);
    m_pLeftLabel->setGeometry(kMargin, 10, kGridWidth, 20);
    m_pRightLabel = new QLabel(QStringLiteral("Right Channel"), this);
    m_pRightLabel->setGeometry(rightX, 10, kGridWidth, 20);
    platform::SetControlId(m_pRightLabel, kRightLabelId);
    m_pLeftGrid = new CDataGrid(this, kLeftGridId);
    m_pLeftGrid->setGeometry(kMargin, kGridTop, kGridWidth, kFullRows * kRowHeight);
    m_pRightGrid = new CDataGrid(this, kRightGridId);
    m_pRightGrid->setGeometry(rightX, kGridTop, kGridWidth, kFullRows * kRowHeight);
    const int width = rightX + kGridWidth + kMargin;
    const int buttonsTop = kGridTop + kFullRows * kRowHeight + 24;
    m_pCopy = new QPushButton(QStringLiteral("&Copy to Clipboard"), this);
    m_pCopy->setGeometry(width / 2 - kButtonWidth - 10, buttonsTop, kButtonWidth, kButtonHeight);
    platform::SetControlId(m_pCopy, kCopyId);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setGeometry(width / 2 + 10, buttonsTop, kButtonWidth, kButtonHeight);
    m_pOk->setDefault(true);
    platform::SetControlId(m_pOk, kOkId);
    connect(m_pCopy, &QPushButton::clicked, this, [this] { OnCopyToClipboard(); });
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(width, buttonsTop + kButtonHeight + kMargin);
}

void CCalculatedResultsDlg::FillGrid(CDataGrid& grid, const ResultsTable& table) {
    grid.Reset();
    // A count of kMaxCells or more is not passed on, and the grid keeps what Reset left it.
    if (table.m_Rows < CDataGrid::kMaxCells) grid.SetRowCount(table.m_Rows);
    if (table.m_Columns < CDataGrid::kMaxCells) grid.SetColumnCount(table.m_Columns);
    grid.FitHeight();
    // The loops also stop at the table's own capacity, so a count beyond it reads no cell outside.
    // Cell text is cut to 79 characters.
    for (int r = 0; r < table.m_Rows && r < ResultsTable::kMaxRows; ++r)
        for (int c = 0; c < table.m_Columns && c < ResultsTable::kMaxColumns; ++c)
            grid.SetCellText(r, c, table.Cell(r, c).substr(0, 79));
}

// Moves and sizes are relative to the constructor's layout, so this may run only once for each
// dialog.
void CCalculatedResultsDlg::OnInitDialog() {
    setWindowTitle(QString::fromStdString(m_Title));
    if (!m_pLeft) return;
    FillGrid(*m_pLeftGrid, *m_pLeft);
    int width = this->width();
    int height = this->height();
    if (m_pRight) {
        FillGrid(*m_pRightGrid, *m_pRight);
    } else {
        m_pRightGrid->hide();
        m_pRightLabel->hide();
        // Half of the removed 492 pixels: the buttons' common centre goes from 498 to 252, the
        // middle of the new width 504.
        const int shift = (kGridWidth + kMargin) / 2;
        for (QPushButton* b : {m_pCopy, m_pOk}) b->move(b->x() - shift, b->y());
        width -= kGridWidth + kMargin;
    }
    // Only the left table's row count decides. The lift of 96 is the six unused rows of 16 pixels.
    if (m_pLeft->m_Rows == 2) {
        for (QPushButton* b : {m_pCopy, m_pOk}) b->move(b->x(), b->y() - kShortTableLift);
        height -= kShortTableLift;
    }
    setFixedSize(width, height);
}

void CCalculatedResultsDlg::OnCopyToClipboard() {
    platform::ClipboardSession clipboard;
    // If the clipboard does not open, its old content is left alone.
    if (!clipboard.IsOpen()) return;
    clipboard->Empty();
    const std::string text = ResultsClipboardText(m_pLeft, m_pRight);
    clipboard->SetData(platform::kClipboardText, std::vector<uint8_t>(text.begin(), text.end()));
}

int CCalculatedResultsDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}
