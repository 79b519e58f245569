/*
 * Draws a push button from bitmaps recoloured to the system's button colours, and shows a text box
 * when the mouse rests on it. DrawItem picks the image from the grey, latched and pressed states.
 * A move inside the button starts the hover timer; if the cursor is still at the same point when
 * it fires, ShowTip opens the box and the leave timer watches for the cursor going outside.
 * HideTip stops both timers, and each drawing of the button calls it.
 */
#include "app/CToolBtn.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>
#include <cstring>

#include "platform/ui/Canvas.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/TimerService.h"

namespace {

using platform::MakeRgb;

// The tip's font: "MS Sans Serif" asked for at 1.4 points, which gives that font's smallest
// size, 8 points: a cell 13 pixels high.
const platform::FontSpec kTipFont{"MS Sans Serif", 13};

// Reads at most maxChars characters, so a longer text is cut there; null gives an empty string.
std::string Bounded(const char* text, size_t maxChars) {
    if (text == nullptr) return std::string();
    return std::string(text, strnlen(text, maxChars));
}

// The tip: a frameless tool window under the button, a black-outlined white box with the text
// at (4, 1). Being a window of its own, whatever it covered comes back when it goes.
class TipBox : public QWidget {
public:
    explicit TipBox(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetText(const std::string& text) { m_Text = text; }

protected:
    void paintEvent(QPaintEvent* event) override {
        m_Backing.Paint(*this, *event, [this](platform::Canvas& canvas, const platform::PixelRect&) {
            canvas.SetPen(platform::Pen{0, 1, platform::PenStyle::Solid});
            canvas.SetBrush(platform::Brush::Solid(MakeRgb(255, 255, 255)));
            canvas.Rectangle(platform::PixelRect{0, 0, width(), height()});
            canvas.SetFont(kTipFont);
            canvas.SetBackTransparent(true);
            canvas.SetTextColour(0);
            canvas.TextOut(4, 1, m_Text);
        });
    }

private:
    std::string m_Text;
    platform::CanvasBacking m_Backing;
};

}  // namespace

CToolBtn::CToolBtn(QWidget* parent, int id, const char* up, const char* down, const char* grey, const char* tip)
    : QAbstractButton(parent),
      m_Id(id),
      m_UpName(Bounded(up, kMaxNameChars)),
      m_DownName(Bounded(down, kMaxNameChars)),
      m_GreyName(Bounded(grey, kMaxNameChars)) {
    // An overlong tip is dropped as a whole, not cut as the names are, and the button then shows
    // none.
    if (tip != nullptr && std::strlen(tip) <= kMaxTipChars) m_Tip = tip;
    // Needed before the first painting, because DrawItem calls HideTip, which uses the timers.
    m_pTimers = platform::MakeTimerService([this](int timer) { OnTimer(timer); });
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, Qt reports moves only while a mouse button is held, and resting the mouse
    // on the button would not start the hover timer.
    setMouseTracking(true);
    connect(this, &QAbstractButton::clicked, this, [this] { emit Command(m_Id); });
    resize(1, 1);
    setVisible(true);
    LoadBitmaps();
}

CToolBtn::~CToolBtn() = default;

// Loads from the resources again on each call because RecolourBitmap overwrites the greys it looks
// for. The up bitmap sets the area for all three: without it the size is 0 by 0 and nothing is
// recoloured.
void CToolBtn::LoadBitmaps() {
    m_Up = platform::LoadResourceBitmap(m_UpName);
    m_Down = platform::LoadResourceBitmap(m_DownName);
    m_Grey = platform::LoadResourceBitmap(m_GreyName);
    m_Size = m_Up.isNull() ? QSize(0, 0) : m_Up.size();
    for (QImage* bitmap : {&m_Down, &m_Up, &m_Grey}) {
        if (!bitmap->isNull()) RecolourBitmap(*bitmap, m_Size);
    }
    update();
}

void CToolBtn::RecolourBitmap(QImage& bitmap, QSize area) {
    using platform::SystemColour;
    using platform::SystemColourRole;
    const uint32_t face = SystemColour(SystemColourRole::ButtonFace);
    platform::Canvas canvas(bitmap);
    // Each grey is compared in the form the bitmap stores it: written at (0, 0) and read back.
    const uint32_t corner = canvas.GetPixel(0, 0);
    auto stored = [&](uint32_t colour) {
        canvas.SetPixel(0, 0, colour);
        return canvas.GetPixel(0, 0);
    };
    const uint32_t white = stored(MakeRgb(255, 255, 255));
    const uint32_t lightGrey = stored(MakeRgb(192, 192, 192));
    const uint32_t darkGrey = stored(MakeRgb(128, 128, 128));
    const uint32_t black = stored(0);
    // Undoes the trial writes before the loop reads the corner, which would otherwise hold black
    // whatever the bitmap had there.
    canvas.SetPixel(0, 0, corner);

    // Bitmaps over 100 pixels wide have just their white replaced, by the face colour; their greys
    // and black stay.
    const bool wide = bitmap.width() > 100;
    const uint32_t highlight = SystemColour(SystemColourRole::ButtonHighlight);
    const uint32_t shadow = SystemColour(SystemColourRole::ButtonShadow);
    const uint32_t text = SystemColour(SystemColourRole::ButtonText);
    const int w = std::min(area.width(), bitmap.width());
    const int h = std::min(area.height(), bitmap.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Read once per pixel, so a colour just written is not matched and replaced again.
            const uint32_t pixel = canvas.GetPixel(x, y);
            if (wide) {
                if (pixel == white) canvas.SetPixel(x, y, face);
            } else if (pixel == lightGrey) {
                canvas.SetPixel(x, y, face);
            } else if (pixel == white) {
                canvas.SetPixel(x, y, highlight);
            } else if (pixel == darkGrey) {
                canvas.SetPixel(x, y, shadow);
            } else if (pixel == black) {
                canvas.SetPixel(x, y, text);
            }
        }
    }
}

// Latches for 1 and releases for any other value, 2 included.
void CToolBtn::SetPressed(int value) {
    m_bLatched = value == 1;
    repaint();
}

void CToolBtn::SetGrey(bool grey) {
    m_bGrey = grey;
    repaint();
}

void CToolBtn::paintEvent(QPaintEvent* event) {
    m_Backing.Paint(*this, *event, [this](platform::Canvas& canvas, const platform::PixelRect&) { DrawItem(canvas); });
}

// Grey wins over pressed, but only if a grey bitmap was loaded; without one a greyed button looks
// like a normal one.
void CToolBtn::DrawItem(platform::Canvas& canvas) {
    const QImage* bitmap = &m_Up;
    if (m_bGrey && !m_Grey.isNull()) {
        bitmap = &m_Grey;
    } else if (m_bLatched || isDown()) {
        bitmap = &m_Down;
    }
    // Whatever the bitmap leaves uncovered shows the button face.
    canvas.FillRect(platform::PixelRect{0, 0, width(), height()},
                    platform::SystemColour(platform::SystemColourRole::ButtonFace));
    canvas.CopyFrom(*bitmap, platform::PixelRect{0, 0, m_Size.width(), m_Size.height()}, 0, 0);
    // Any redraw, such as that of a press, takes the tip away and cancels a pending one.
    HideTip();
}

void CToolBtn::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    if (!rect().contains(event->position().toPoint())) {
        HideTip();
    } else if (!m_bTipShown) {
        m_HoverPosition = QCursor::pos();
        m_pTimers->SetTimer(kHoverTimer, kTipDelayMs);
    }
}

bool CToolBtn::CursorInside() const { return rect().contains(mapFromGlobal(QCursor::pos())); }

void CToolBtn::OnTimer(int id) {
    if (id == kHoverTimer) {
        if (QCursor::pos() == m_HoverPosition) {
            m_pTimers->KillTimer(kHoverTimer);
            HideTip();
            ShowTip();
            // Has to follow HideTip, which would stop this timer too.
            m_pTimers->SetTimer(kLeaveTimer, kTipDelayMs);
        }
    } else if (id == kLeaveTimer) {
        if (!CursorInside()) {
            m_pTimers->KillTimer(kLeaveTimer);
            HideTip();
        }
    }
}

void CToolBtn::ShowTip() {
    if (m_bTipShown || m_Tip.empty()) return;
    if (m_pTipWindow == nullptr) m_pTipWindow = new TipBox(this);
    auto* tip = static_cast<TipBox*>(m_pTipWindow);
    tip->SetText(m_Tip);
    QImage scratch(1, 1, QImage::Format_RGB32);
    platform::TextSize size;
    {
        platform::Canvas measure(scratch);
        measure.SetFont(kTipFont);
        size = measure.TextExtent(m_Tip);
    }
    // Left at the button's horizontal centre, top 4 pixels below its bottom edge.
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height()));
    // The text is drawn at (4, 1), so 8 and 2 leave the same margin on both sides: a text of 60 by
    // 13 gives a box of 68 by 15.
    tip->setGeometry(centre.x(), centre.y() + 4, size.width + 8, size.height + 2);
    tip->show();
    m_bTipShown = true;
    m_pTimers->KillTimer(kHoverTimer);
}

// Stops the timers even when no tip is shown, so leaving the button also cancels one that is still
// pending. m_bTipShown is set only after the window has been made, so the pointer is not null past
// the test.
void CToolBtn::HideTip() {
    m_pTimers->KillTimer(kHoverTimer);
    m_pTimers->KillTimer(kLeaveTimer);
    if (!m_bTipShown) return;
    m_pTipWindow->hide();
    m_bTipShown = false;
}
