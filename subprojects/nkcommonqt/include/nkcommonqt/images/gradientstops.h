#pragma once
// How many gradient stops Qt's SVG renderer handles for image data: it
// inserts each stop of a gradient into a sorted list, one at a time, and a
// gradient that refers to another takes the other's stops again, so their
// cost grows with the square of their count.

#include <QByteArray>

#include <cstdint>

namespace nkcommonqt::images {

// The stop elements of every drawing the data hold as their SVG reader
// reads them (the data themselves, whatever type they come as and inflated
// when compressed, and the drawings embedded in them as pictures), each
// counted once more for every gradient element of its drawing that refers to
// another.
std::int64_t gradientStops(const QByteArray& data);

} // namespace nkcommonqt::images
