#pragma once
// One-pixel lines straight into an image's pixels, pixel for pixel what the painter's aliased
// one-pixel pen draws for the same polyline or polygon outline with integer points. The live
// traces and the 3-D view's row outlines are long paths drawn every frame, where the painter
// sets each pixel as a span of its own.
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

// Outlines the closed polygon points[0] … points[count − 1] (closed back to the first point)
// in an image `width` × `height` drawn on without a clip, as the painter's drawPolygon with no
// brush does. The points may lie up to a pixel left of or above the image and two right of or
// below its last pixel: the painter draws such lines as they are and drops their pixels outside.
// Returns false, drawing nothing, for fewer than two points or a point beyond that.
bool StrokeThinPolygon(const QPoint* points, int count, uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                       uint32_t value);

}  // namespace platform
