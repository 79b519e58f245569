#pragma once
// A rectangle of pixels in window or image coordinates, covering [left, right) × [top, bottom),
// the form the window code's rectangles take. A plain value; right ≤ left or bottom ≤ top is
// an empty rectangle.
namespace platform {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const PixelRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    bool operator==(const PixelRect&) const = default;
};

}  // namespace platform
