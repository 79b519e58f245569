#include "platform/ui/ScrollingPicture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// An image over the buffer holds a reference to it, dropped when the image's data goes.
void ReleaseBuffer(void* info) { delete static_cast<std::shared_ptr<QImage>*>(info); }

}  // namespace

bool ScrollingPicture::Create(int width, int height, int slackX, int slackY) {
    Reset();
    if (width <= 0 || height <= 0) return false;
    slackX = std::max(slackX, 0);
    slackY = std::max(slackY, 0);
    auto buffer = std::make_shared<QImage>(width + slackX, height + slackY, QImage::Format_RGB32);
    if (buffer->isNull()) return false;
    m_Buffer = std::move(buffer);
    m_Width = width;
    m_Height = height;
    m_SlackX = slackX;
    m_SlackY = slackY;
    m_OriginX = m_OriginY = 0;
    m_Stride = m_Buffer->bytesPerLine() / std::ptrdiff_t(sizeof(QRgb));
    // The buffer is never shared as an image, so its pixels stay where they are.
    m_Base = reinterpret_cast<QRgb*>(m_Buffer->bits());
    UpdateView();
    return true;
}

void ScrollingPicture::Reset() {
    m_View = QImage();
    m_Buffer.reset();
    m_Width = m_Height = 0;
    m_SlackX = m_SlackY = 0;
    m_OriginX = m_OriginY = 0;
    m_Stride = 0;
    m_Base = nullptr;
}

QRgb* ScrollingPicture::BufferAt(int x, int y) { return m_Base + std::ptrdiff_t(y) * m_Stride + x; }

QRgb* ScrollingPicture::Pixels() { return IsNull() ? nullptr : BufferAt(m_OriginX, m_OriginY); }

QImage ScrollingPicture::PaintTarget() {
    if (IsNull()) return QImage();
    return QImage(reinterpret_cast<uchar*>(Pixels()), m_Width, m_Height, m_Buffer->bytesPerLine(), QImage::Format_RGB32,
                  ReleaseBuffer, new std::shared_ptr<QImage>(m_Buffer));
}

void ScrollingPicture::UpdateView() {
    m_View =
        QImage(reinterpret_cast<const uchar*>(BufferAt(m_OriginX, m_OriginY)), m_Width, m_Height,
               m_Buffer->bytesPerLine(), QImage::Format_RGB32, ReleaseBuffer, new std::shared_ptr<QImage>(m_Buffer));
}

void ScrollingPicture::Fill(QRgb colour) {
    if (IsNull()) return;
    QRgb* row = Pixels();
    for (int y = 0; y < m_Height; ++y, row += m_Stride) std::fill(row, row + m_Width, colour);
}

void ScrollingPicture::UncoveredStrips(int width, int height, int dx, int dy, Strip strips[2]) {
    // The columns the move uncovers, full height; then the rows it uncovers beside them.
    strips[0] = dx > 0 ? Strip{0, 0, dx, height} : dx < 0 ? Strip{width + dx, 0, width, height} : Strip{0, 0, 0, 0};
    const int left = dx > 0 ? dx : 0, right = dx < 0 ? width + dx : width;
    strips[1] = dy > 0   ? Strip{left, 0, right, dy}
                : dy < 0 ? Strip{left, height + dy, right, height}
                         : Strip{0, 0, 0, 0};
}

void ScrollingPicture::MoveBack(int dx, int dy, int toX, int toY) {
    const int x0 = std::max(0, dx), x1 = std::min(m_Width, m_Width + dx);
    const int y0 = std::max(0, dy), y1 = std::min(m_Height, m_Height + dy);
    const std::size_t bytes = std::size_t(x1 - x0) * sizeof(QRgb);
    const auto move = [&](int y) {
        std::memmove(BufferAt(toX + x0, toY + y), BufferAt(m_OriginX + x0 - dx, m_OriginY + y - dy), bytes);
    };
    // Rows that move down are moved from the bottom, so that none is overwritten before it moves.
    if (toY > m_OriginY - dy)
        for (int y = y1 - 1; y >= y0; --y) move(y);
    else
        for (int y = y0; y < y1; ++y) move(y);
}

void ScrollingPicture::Scroll(int dx, int dy, Uncovered uncovered, QRgb background) {
    if (IsNull() || (dx == 0 && dy == 0)) return;
    if (std::abs(dx) >= m_Width || std::abs(dy) >= m_Height) {
        // Nothing stays: all uncovered.
        if (uncovered == Uncovered::Background) Fill(background);
        return;
    }
    Strip strips[2];
    UncoveredStrips(m_Width, m_Height, dx, dy, strips);
    if (uncovered == Uncovered::Kept) {
        m_KeptPixels.clear();
        for (const Strip& s : strips)
            for (int y = s.top; y < s.bottom && s.left < s.right; ++y) {
                const QRgb* row = BufferAt(m_OriginX + s.left, m_OriginY + y);
                m_KeptPixels.insert(m_KeptPixels.end(), row, row + (s.right - s.left));
            }
    }
    int x = m_OriginX - dx, y = m_OriginY - dy;
    if (x < 0 || x > m_SlackX || y < 0 || y > m_SlackY) {
        // The origin would leave the buffer: the pixels move back to the far end of the buffer
        // from where the origin travels next.
        x = dx < 0 ? 0 : dx > 0 ? m_SlackX : m_OriginX;
        y = dy < 0 ? 0 : dy > 0 ? m_SlackY : m_OriginY;
        MoveBack(dx, dy, x, y);
    }
    m_OriginX = x;
    m_OriginY = y;
    const QRgb* kept = m_KeptPixels.data();
    for (const Strip& s : strips)
        for (int row = s.top; row < s.bottom && s.left < s.right; ++row) {
            QRgb* to = BufferAt(m_OriginX + s.left, m_OriginY + row);
            if (uncovered == Uncovered::Kept) {
                std::copy(kept, kept + (s.right - s.left), to);
                kept += s.right - s.left;
            } else {
                std::fill(to, to + (s.right - s.left), background);
            }
        }
    UpdateView();
}

}  // namespace platform
