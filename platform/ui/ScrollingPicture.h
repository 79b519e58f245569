#pragma once
// ScrollingPicture: an off-screen picture that a live view moves by a few pixels for every new
// line it draws. The picture is a window into a larger buffer: a scroll moves the window's origin
// instead of the pixels, and only when the origin reaches the buffer's end do the pixels move
// back, once. What a scroll leaves uncovered looks as it would after moving every pixel: filled
// with the background, or keeping the pixels that stood there before.
//
// Image() is the picture as it stands: a read-only image over the buffer at the current origin,
// valid until the next Scroll, Create or Reset (the object itself stays put, so a reference to it
// follows the picture). A copy of it shares the buffer and sees later drawing; copy() for a
// snapshot. Pixels are written through Pixels() and Stride(), or a painter on PaintTarget().
#include <QImage>
#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class ScrollingPicture {
public:
    // What a scroll leaves uncovered at the picture's edges.
    enum class Uncovered {
        Background,  // filled with the background colour given
        Kept,        // keeps the pixels that stood there before the scroll
    };

    // A null picture.
    ScrollingPicture() = default;

    // A width × height picture (RGB32, pixels not set) whose origin may travel `slackX` columns
    // and `slackY` rows before its pixels move back; false (and a null picture) without memory.
    bool Create(int width, int height, int slackX, int slackY);
    // A null picture again.
    void Reset();

    bool IsNull() const { return m_Width <= 0; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const QImage& Image() const { return m_View; }

    // The picture's top-left pixel; a row is Stride() pixels on.
    QRgb* Pixels();
    std::ptrdiff_t Stride() const { return m_Stride; }
    // An image over the picture's pixels for a painter (not to be kept past the next scroll).
    QImage PaintTarget();

    void Fill(QRgb colour);
    // Moves the picture by (dx, dy): the pixel at (x, y) goes to (x + dx, y + dy); what leaves
    // the picture is lost, and what the move uncovers is filled as `uncovered` says.
    void Scroll(int dx, int dy, Uncovered uncovered, QRgb background = 0);

private:
    struct Strip {
        int left, top, right, bottom;
    };
    // The strips a move by (dx, dy) uncovers; empty strips have right <= left.
    static void UncoveredStrips(int width, int height, int dx, int dy, Strip strips[2]);
    QRgb* BufferAt(int x, int y);
    // The pixels that stay in the picture moved to where they stand with the origin at (toX, toY).
    void MoveBack(int dx, int dy, int toX, int toY);
    void UpdateView();

    std::shared_ptr<QImage> m_Buffer;  // shared with each Image(), so that a copy of it stays valid
    QImage m_View;
    int m_Width = 0, m_Height = 0;
    int m_SlackX = 0, m_SlackY = 0;
    int m_OriginX = 0, m_OriginY = 0;
    std::ptrdiff_t m_Stride = 0;
    QRgb* m_Base = nullptr;          // the buffer's first pixel
    std::vector<QRgb> m_KeptPixels;  // the uncovered strips' old pixels during a scroll
};

}  // namespace platform
