#pragma once
// One-pixel lines straight into an image's pixels, pixel for pixel what the painter's aliased
// cosmetic pen draws for the same open polyline with integer points. The live traces are long
// polylines redrawn every frame, where the painter sets each pixel as a span of its own.
#include <cstddef>
#include <cstdint>

#include <QPoint>
#include <QRect>

namespace platform {

// Strokes points[0] … points[count − 1] (count ≥ 2, first ≠ last point, every point inside
// `clip`) into `pixels` (rows `stride` pixels apart), setting each pixel of the line inside
// `clip` to `value`. Returns false, drawing nothing, for a polyline it cannot draw so: fewer
// than two points, a closed one, or a point outside `clip`.
bool StrokeThinPolyline(const QPoint* points, int count, uint32_t* pixels, std::ptrdiff_t stride, const QRect& clip,
                        uint32_t value);

}  // namespace platform
