#include "platform/ui/ThinLines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// The minor axis's step a pixel of the major one in 16.16: (minor << 16) / major, truncated. A
// short minor run (a trace's column step, a flat row) fits 32 bits, whose division is the cheaper.
int MinorStep(int minor, int major) {
    if (minor == 0) return 0;
    if (minor > -(1 << 15) && minor < (1 << 15)) return minor * (1 << 16) / major;
    return int((int64_t(minor) << 16) / major);
}

// The painter's rules for a thin aliased line: coordinates in 26.6 fixed point, the minor axis
// stepped in 16.16; a segment covers its major axis from its start up to, not including, its
// end; square caps add the half pixel at the path's ends and where the path turns back on its
// major axis. Joins drop a pixel drawn twice and add one where the turn left a gap.
class ThinStroke {
public:
    ThinStroke(uint32_t* pixels, std::ptrdiff_t stride, const QRect& clip, uint32_t value)
        : m_Pixels(pixels), m_Stride(stride), m_Clip(clip), m_Value(value) {}

    void Segment(QPoint from, QPoint to, int caps) {
        const int x1 = from.x() * 64, y1 = from.y() * 64, x2 = to.x() * 64, y2 = to.y() * 64;
        if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
            Run<true>(y1, x1, y2, x2, caps);
        } else {
            Run<false>(x1, y1, x2, y2, caps);
        }
    }

    // Where the segment closing a polygon ends and which way it runs, before its first segment
    // is drawn: the first join drops or adds a pixel as at any other.
    void ClosingSegment(QPoint from, QPoint to) {
        m_LastX = m_LastY = INT_MIN;
        int x1 = from.x() * 64, y1 = from.y() * 64, x2 = to.x() * 64, y2 = to.y() * 64;
        const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
        int a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        if (a1 == a2) return;
        const int inc = MinorStep(b2 - b1, a2 - a1);
        const int a = (a1 + 32) >> 6, end = (a2 + 32) >> 6;
        if (a == end) return;
        const int b = b1 * (1 << 10) + (((a * 64) + (inc > 0 ? 32 : 0) - a1) * inc >> 6);
        const int lastA = swapped ? a : end - 1;
        const int lastB = (swapped ? b : b + (end - a - 1) * inc) >> 16;
        m_LastDir = steep ? (swapped ? kUp : kDown) : (swapped ? kLeft : kRight);
        m_LastAxisAligned = std::abs(inc) < (1 << 14);
        m_LastX = steep ? lastB : lastA;
        m_LastY = steep ? lastA : lastB;
    }

    static constexpr int kCapBegin = 1, kCapEnd = 2;

private:
    enum Direction { kNone = 0, kDown = 1, kUp = 2, kRight = 4, kLeft = 8, kVertical = 3, kHorizontal = 12 };

    // Pixels a … end − 1 along the major axis, the minor axis b stepping by inc; always the one
    // at a, even where a join's adjustment left the run empty. The major axis's run is cut to
    // the clip ahead; a vertical run is a plain column.
    template <bool Steep>
    void Draw(int a, int end, int b, int inc) {
        end = std::max(end, a + 1);
        const int low = Steep ? m_Clip.top() : m_Clip.left();
        const int high = (Steep ? m_Clip.bottom() : m_Clip.right()) + 1;
        if (a < low) {
            b += (low - a) * inc;
            a = low;
        }
        end = std::min(end, high);
        if (a >= end) return;
        const int minorLow = Steep ? m_Clip.left() : m_Clip.top();
        const int minorHigh = Steep ? m_Clip.right() : m_Clip.bottom();
        // Copies the stores cannot change: a pixel's store could otherwise be the members' own
        // memory, and they would be read again after each one.
        uint32_t* const pixels = m_Pixels;
        const std::ptrdiff_t stride = m_Stride;
        const uint32_t value = m_Value;
        if (Steep && inc == 0) {
            const int x = b >> 16;
            if (x < minorLow || x > minorHigh) return;
            uint32_t* p = pixels + std::ptrdiff_t(a) * stride + x;
            for (; a < end; ++a, p += stride) *p = value;
            return;
        }
        for (; a < end; ++a, b += inc) {
            const int minor = b >> 16;
            if (minor < minorLow || minor > minorHigh) continue;
            if constexpr (Steep) {
                pixels[std::ptrdiff_t(a) * stride + minor] = value;
            } else {
                pixels[std::ptrdiff_t(minor) * stride + a] = value;
            }
        }
    }

    // a: the major axis (y of a steep segment), b: the minor one.
    template <bool Steep>
    void Run(int a1, int b1, int a2, int b2, int caps) {
        if (a1 == a2) return;
        const int lastA = Steep ? m_LastY : m_LastX;
        const int lastB = Steep ? m_LastX : m_LastY;
        int dir = Steep ? kDown : kRight;
        bool swapped = false;
        if (a1 > a2) {
            swapped = true;
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1);
            dir = Steep ? kUp : kLeft;
        }
        const int inc = MinorStep(b2 - b1, a2 - a1);
        int b = b1 * (1 << 10);
        if ((m_LastDir ^ (Steep ? kVertical : kHorizontal)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
        if (caps & kCapBegin) {
            a1 -= 32;
            b -= inc >> 1;
        }
        if (caps & kCapEnd) a2 += 32;
        int a = (a1 + 32) >> 6;
        int end = (a2 + 32) >> 6;
        const int round = inc > 0 ? 32 : 0;
        if ((caps & kCapBegin) && lastA == a + 1) ++a;
        if (a == end) return;
        b += ((a * 64) + round - a1) * inc >> 6;
        int firstA = a, firstB = b >> 16, endA = end - 1, endB = (b + (end - a - 1) * inc) >> 16;
        if (swapped) {
            std::swap(firstA, endA);
            std::swap(firstB, endB);
        }
        const bool axisAligned = std::abs(inc) < (1 << 14);
        if (m_LastX > INT_MIN) {
            if (firstA == lastA && firstB == lastB) {
                if (swapped) {
                    --end;
                } else {
                    ++a;
                    b += inc;
                }
            } else if (m_LastDir != dir && ((axisAligned && m_LastAxisAligned && lastB != firstB && lastA != firstA) ||
                                            std::abs(lastB - firstB) > 1 || std::abs(lastA - firstA) > 1)) {
                if (swapped) {
                    ++end;
                } else {
                    --a;
                    b -= inc;
                }
            } else if (m_LastDir == dir && std::abs(lastB - firstB) <= 1 && std::abs(lastA - firstA) > 1) {
                b += inc >> 1;
                endB = swapped ? b >> 16 : (b + (end - a - 1) * inc) >> 16;
            }
        }
        m_LastDir = dir;
        m_LastAxisAligned = axisAligned;
        Draw<Steep>(a, end, b, inc);
        m_LastX = Steep ? endB : endA;
        m_LastY = Steep ? endA : endB;
    }

    uint32_t* m_Pixels;
    std::ptrdiff_t m_Stride;
    QRect m_Clip;
    uint32_t m_Value;
    int m_LastX = INT_MIN, m_LastY = INT_MIN;
    int m_LastDir = kNone;
    bool m_LastAxisAligned = false;
};

}  // namespace

bool StrokeThinPolyline(const QPoint* points, int count, uint32_t* pixels, std::ptrdiff_t stride, const QRect& clip,
                        uint32_t value) {
    if (!points || !pixels || count < 2 || points[0] == points[count - 1]) return false;
    if (clip.width() < 0 || clip.height() < 0) {  // a reversed rectangle, as QRect reads it
        for (int i = 0; i < count; ++i) {
            if (!clip.contains(points[i])) return false;
        }
    } else {
        // The same test as QRect::contains, inline: a live trace has a point a column.
        const int left = clip.left(), right = clip.right(), top = clip.top(), bottom = clip.bottom();
        for (int i = 0; i < count; ++i) {
            const int x = points[i].x(), y = points[i].y();
            if (x < left || x > right || y < top || y > bottom) return false;
        }
    }
    ThinStroke stroke(pixels, stride, clip, value);
    for (int i = 0; i + 1 < count; ++i)
        stroke.Segment(points[i], points[i + 1],
                       (i == 0 ? ThinStroke::kCapBegin : 0) | (i + 2 == count ? ThinStroke::kCapEnd : 0));
    return true;
}

bool StrokeThinPolygon(const QPoint* points, int count, uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                       uint32_t value) {
    if (!points || !pixels || count < 2 || width <= 0 || height <= 0) return false;
    for (int i = 0; i < count; ++i) {
        const QPoint& p = points[i];
        if (p.x() < -1 || p.x() > width + 1 || p.y() < -1 || p.y() > height + 1) return false;
    }
    ThinStroke stroke(pixels, stride, QRect(0, 0, width, height), value);
    // A polygon that repeats its first point closes with its last real segment.
    const bool repeatsFirst = count > 2 && points[0] == points[count - 1];
    stroke.ClosingSegment(points[repeatsFirst ? count - 2 : count - 1], points[0]);
    for (int i = 0; i + 1 < count; ++i) stroke.Segment(points[i], points[i + 1], 0);
    stroke.Segment(points[count - 1], points[0], 0);
    return true;
}

}  // namespace platform
