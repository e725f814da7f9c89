#pragma once
// How many gradient stops the SVG renderer would handle for an SVG image:
// it inserts each stop of a gradient into a sorted list, one at a time, and
// a gradient that refers to another (href) takes the other's stops again,
// so their cost grows with the square of their count.

#include <QByteArray>

#include <cstdint>

namespace kelo::backend {

// The stop elements of the SVG text, each counted once more for every
// gradient element that refers to another. Gzip-compressed data (which the
// renderer takes as well) are counted after inflating them.
std::int64_t svgGradientStops(const QByteArray& data);

} // namespace kelo::backend
