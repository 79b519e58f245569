#pragma once
// CGridToolWindow: the base of the small tool windows that show their values in a CDataGrid,
// the single-value viewers (CAnalysisView), the Leq viewer, the cSEL viewer and the alerts
// viewer. It is a tool window of the frame's main window whose placement the frame records:
// its close box asks the frame to run the window's toggle command (which records the placement
// and deletes the window), a resize lays it out again, and a right click on the grid opens the
// window's menu. GUI thread only.
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class CDataGrid;
class QPushButton;
class UtilityWindowActions;
namespace platform {
class WidgetPlacement;
}

class CGridToolWindow : public QWidget {
    Q_OBJECT
public:
    ~CGridToolWindow() override;
    CGridToolWindow(const CGridToolWindow&) = delete;
    CGridToolWindow& operator=(const CGridToolWindow&) = delete;

    CDataGrid* Grid() const { return m_pGrid; }
    int RowHeight() const { return m_RowHeight; }

protected:
    // A hidden tool window of `parent` (a window of its own without one), named `objectName`.
    // With `buttonFace` it paints its client area in the button face colour (under the grid's
    // strip of controls) and is opaque to paint.
    CGridToolWindow(QWidget* parent, UtilityWindowActions& actions, const char* objectName, bool buttonFace,
                    int minRowHeight);

    // The grid, a child with control id `id`.
    void MakeGrid(int id);
    // A button of the strip under the grid with control id `id`: it takes no focus and is no
    // default button.
    QPushButton* MakeButton(const char* caption, int id);
    // The size handler.
    virtual void LayoutWindow() = 0;
    // The row height for the grid's rows in the client height above a strip of `strip` pixels,
    // within [minRow, maxRow]; the window grown to hold the rows and the strip, and `columns`
    // columns of `columnWidth(row height)` pixels. The strip's top.
    int FitRows(int columns, int strip, int minRow, int maxRow, int (*columnWidth)(int rowHeight));
    // The column width of the viewers with a strip of controls: twice the row height and 5.
    static int StripColumnWidth(int rowHeight) { return (rowHeight + 5) * 2; }
    // A right click on the grid at `at` (grid coordinates): nothing unless the window has a menu.
    virtual void OnGridRightClick(const QPoint& at);
    // A pop-up menu of `items` at the grid's point `at`; the index of the one chosen, -1 for none.
    int TrackGridMenu(const QPoint& at, std::initializer_list<const char*> items);
    // The clipboard takes the text `text` makes, as plain text; `failure` is told instead when
    // there is no memory for it.
    static void CopyTextToClipboard(const std::function<std::string()>& text, const char* failure);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    UtilityWindowActions& m_Actions;
    CDataGrid* m_pGrid = nullptr;  // a child: Qt deletes it with the window
    int m_RowHeight;
    bool m_bLayingOut = false;

private:
    const bool m_bButtonFace;
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
};
