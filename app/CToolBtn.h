#pragma once
// CToolBtn: the program's bitmap push button, used by both toolbars and the control strips of
// the plot, macro and utility windows. It shows one of three bitmaps of the program's
// resources (up, down, grey), can be latched down to show that a window or feature is on,
// and after the cursor has rested on it for a quarter of a second shows its tip in a small
// frameless window under it. A click emits Command with the button's id.
//
// The bitmaps are recoloured when loaded, so that their light grey, white, dark grey and
// black follow the system's button colours; owners call LoadBitmaps again after a colour
// change. The button owns its bitmaps and its tip window. GUI thread only; the hover timers
// 201 and 202 are the button's own (a platform timer service).
#include <QAbstractButton>
#include <QImage>
#include <QPoint>
#include <memory>
#include <string>

#include "platform/ui/CanvasBacking.h"

namespace platform {
class Canvas;
class TimerService;
}  // namespace platform

class CToolBtn : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHoverTimer = 201;  // the cursor rested: show the tip
    static constexpr int kLeaveTimer = 202;  // while the tip shows: has the cursor left?
    static constexpr int kTipDelayMs = 250;
    static constexpr size_t kMaxNameChars = 39;
    static constexpr size_t kMaxTipChars = 79;  // a longer tip text gives no tip

    // Creates the button at once, visible, 1 × 1 pixel (the owner places it), and loads its
    // bitmaps. Any bitmap name and the tip may be null; a missing name loads no bitmap.
    CToolBtn(QWidget* parent, int id, const char* up, const char* down, const char* grey, const char* tip);
    ~CToolBtn() override;

    // (Re)loads the three bitmaps and recolours them to the current system colours; the
    // button size becomes the up bitmap's size.
    void LoadBitmaps();
    // Latched (drawn down) when value is 1; repaints at once.
    void SetPressed(int value);
    // Draws the grey bitmap while set, when there is one; repaints at once.
    void SetGrey(bool grey);

    int GetId() const { return m_Id; }
    QSize ButtonSize() const { return m_Size; }
    bool IsLatched() const { return m_bLatched; }
    bool IsGrey() const { return m_bGrey; }
    bool IsTipShown() const { return m_bTipShown; }
    const std::string& GetTip() const { return m_Tip; }  // empty: no tip
    // The tip's window (exists while or after a tip was shown), for its owner and for tests.
    QWidget* TipWindow() const { return m_pTipWindow; }

    // Replaces the system's four button greys in `bitmap` within `area` (top left): in a
    // bitmap wider than 100 pixels only white becomes the button face; in others light grey
    // becomes the face, white the highlight, dark grey the shadow and black the text colour.
    static void RecolourBitmap(QImage& bitmap, QSize area);

    QSize sizeHint() const override { return m_Size; }

signals:
    void Command(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void DrawItem(platform::Canvas& canvas);
    void OnTimer(int id);
    void ShowTip();
    void HideTip();
    bool CursorInside() const;

    int m_Id;
    std::string m_UpName;
    std::string m_DownName;
    std::string m_GreyName;
    QImage m_Up;
    QImage m_Down;
    QImage m_Grey;
    QSize m_Size;
    bool m_bGrey = false;
    bool m_bLatched = false;
    std::string m_Tip;
    bool m_bTipShown = false;
    QPoint m_HoverPosition;           // screen position of the cursor when the hover timer last started
    QWidget* m_pTipWindow = nullptr;  // a child window of the button, deleted with it
    std::unique_ptr<platform::TimerService> m_pTimers;
    platform::CanvasBacking m_Backing;
};
