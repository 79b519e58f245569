#pragma once
// What an owner-drawn window has invalidated and not painted yet: rectangles are added as the
// parts they cover change, and RepaintNow paints all of them at once, in one paint event, so
// the window repaints only what changed. GUI thread only. Header only.
#include <QRect>
#include <QRegion>
#include <QWidget>

#include "platform/core/PixelRect.h"

namespace platform {

class PendingRepaint {
public:
    void Add(const PixelRect& rect) {
        if (!rect.IsEmpty()) m_Pending += QRect(rect.left, rect.top, rect.Width(), rect.Height());
    }
    // Paints what was added on `widget` now; nothing when nothing was.
    void RepaintNow(QWidget& widget) {
        if (m_Pending.isEmpty()) return;
        const QRegion due = m_Pending;
        m_Pending = QRegion();
        widget.repaint(due);
    }

private:
    QRegion m_Pending;
};

}  // namespace platform
