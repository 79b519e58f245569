#pragma once
// CToolbar2: the secondary toolbar, a 32-pixel child window under the main toolbar (window id
// 102): a row of 31 bitmap buttons for the file commands, printing, the five plot views, the
// pages of the Processing Settings sheet and the measurement and utility windows. A button
// whose window or feature is on stays latched down; the frame asks the bar to update these
// states whenever one opens or closes (the bar does not watch the windows itself).
//
// The bar owns its buttons and reaches the frame's commands through ToolbarLinks. GUI thread
// only.
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ui/CanvasBacking.h"

class BarRecords;
class CToolBtn;
class ToolbarLinks;
namespace platform {
class Canvas;
}

class CToolbar2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 32;
    static constexpr int kButtonCount = 31;
    static constexpr int kButtonTop = 2;
    static constexpr int kButtonSize = 28;

    // The bar of `frame`, titled "Toolbar2"; `links` (not owned, null for the frame's own, which
    // it makes) runs the frame's commands. Its buttons come with CreateControls.
    explicit CToolbar2(BarRecords& frame, QWidget* parent = nullptr, ToolbarLinks* links = nullptr);
    ~CToolbar2() override;

    // Makes the 31 buttons, places them and marks the bar created. Called once by the frame.
    virtual void CreateControls();
    bool IsCreated() const { return m_bCreated; }
    // Each button at its x, y 2, 28 × 28; repaints the bar.
    void ArrangeButtons();
    // Latches each button whose window or feature is on, from the frame's state; the buttons
    // that open a dialog or run a command keep their state.
    void UpdateButtonStates();
    // Reloads every button's bitmaps in the current system colours (the colour-change notice
    // runs it too).
    void ReloadButtonBitmaps();

    // Runs the command of the button with this id; other ids do nothing.
    void OnCommand(int id);

    // Paints the face and the black edge lines at x 0 and x = width − 1.
    void Paint(platform::Canvas& canvas);

    CToolBtn* Button(int id) const;                                      // null before CreateControls or for other ids
    const std::vector<CToolBtn*>& Buttons() const { return m_Buttons; }  // in row order

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The Scaling or Calibration page of the active plot view's channel, when there is one.
    void OpenChannelPage(int leftPage, int rightPage);

    BarRecords& m_Frame;
    std::unique_ptr<ToolbarLinks> m_pFrameLinks;
    ToolbarLinks* m_pLinks;
    bool m_bCreated = false;
    std::vector<CToolBtn*> m_Buttons;  // children of the bar, deleted with it
    platform::CanvasBacking m_Backing;
};
