#pragma once
// CCalculatedResultsDlg: the modal "Calculation Results" (189) that shows a time-segment
// calculation's tables, the left one in grid 2305 and, for a stereo result, the right one in
// grid 2306 under the label "Right Channel" (2307). Without a right table the right grid and its
// label are hidden and the buttons and the dialog's width close up; a table of two rows makes
// the dialog 96 pixels lower. "&Copy to Clipboard" (2259) puts the tables on the clipboard as
// text; OK (1) closes. The tables are the caller's and must outlive the dialog. GUI thread only.
#include <QDialog>
#include <string>

struct ResultsTable;
class CDataGrid;
class QLabel;
class QPushButton;

class CCalculatedResultsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeftGridId = 2305;
    static constexpr int kRightGridId = 2306;
    static constexpr int kRightLabelId = 2307;
    static constexpr int kCopyId = 2259;
    static constexpr int kOkId = 1;
    // The layout's sizes in pixels.
    static constexpr int kGridWidth = 480;
    static constexpr int kShortTableLift = 96;

    CCalculatedResultsDlg(QWidget* parent, const char* title, const ResultsTable* left, const ResultsTable* right);

    void OnInitDialog();
    void OnCopyToClipboard();
    int DoModal();

private:
    void FillGrid(CDataGrid& grid, const ResultsTable& table);

    std::string m_Title;
    const ResultsTable* m_pLeft;
    const ResultsTable* m_pRight;
    CDataGrid* m_pLeftGrid = nullptr;
    CDataGrid* m_pRightGrid = nullptr;
    QLabel* m_pLeftLabel = nullptr;
    QLabel* m_pRightLabel = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pOk = nullptr;
};
