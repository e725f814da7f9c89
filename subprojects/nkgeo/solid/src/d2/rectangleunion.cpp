#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/rectangleunion.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/facesfromcurves.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {
namespace {

// Cells of the grid narrower than this are closed by the kit's tolerance.
constexpr double sliver = 1e-9;
// A side whose ends differ across the axis by no more than this runs along
// it: a cut's end points carry the rounding of where they were found.
constexpr double skew = 1e-12;

// The box of a one-face area that is a rectangle along the axes.
std::optional<Box2d> axisRectangle(const Area& face)
{
    const auto sides = convexSides(face);
    if (!sides || sides->size() != 4) {
        return std::nullopt;
    }
    Box2d box = Box2d::empty();
    for (const auto& side : *sides) {
        if (std::abs(side.from.x() - side.to.x()) > skew && std::abs(side.from.y() - side.to.y()) > skew) {
            return std::nullopt;
        }
        box.lower = Point2d(std::min(box.lower.x(), side.from.x()), std::min(box.lower.y(), side.from.y()));
        box.upper = Point2d(std::max(box.upper.x(), side.from.x()), std::max(box.upper.y(), side.from.y()));
    }
    return box;
}

std::vector<double> cuts(const std::vector<Box2d>& boxes, int axis)
{
    std::vector<double> out;
    for (const auto& box : boxes) {
        out.push_back(box.lower[axis]);
        out.push_back(box.upper[axis]);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

std::optional<Area> filledRectangle(const std::vector<Area>& areas)
{
    std::vector<Box2d> boxes;
    double tolerance = 0.0;
    std::size_t count = 0;
    const auto take = [&](const Area& face) {
        const auto box = axisRectangle(face);
        if (box) {
            boxes.push_back(*box);
        }
        return box.has_value();
    };
    for (const Area& area : areas) {
        if (area.isEmptyOperand()) {
            continue;
        }
        if (count++ == 0) {
            tolerance = area.tolerance();
        }
        // An area of one face is read as it is; others face by face.
        if (kit::faceCount(*area.body()) == 1) {
            if (!take(area)) {
                return std::nullopt;
            }
            continue;
        }
        for (const Area& face : splitIntoFaceAreas(area)) {
            if (!take(face)) {
                return std::nullopt;
            }
        }
    }
    if (count < 2) {
        return std::nullopt;
    }
    // Every cell of the grid through the rectangles' sides lies in one of them.
    const auto xs = cuts(boxes, 0);
    const auto ys = cuts(boxes, 1);
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            if (xs[i + 1] - xs[i] < sliver || ys[j + 1] - ys[j] < sliver) {
                continue;
            }
            const double x = (xs[i] + xs[i + 1]) / 2, y = (ys[j] + ys[j + 1]) / 2;
            if (std::none_of(boxes.begin(), boxes.end(), [&](const Box2d& b) {
                    return b.lower.x() < x && x < b.upper.x() && b.lower.y() < y && y < b.upper.y();
                })) {
                return std::nullopt;
            }
        }
    }
    const Point2d a(xs.front(), ys.front()), b(xs.back(), ys.front()), c(xs.back(), ys.back()),
        d(xs.front(), ys.back());
    Area result(tolerance);
    if (!kit::addFaceFromLoops(*result.body(), { { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) } },
            std::max(tolerance, 1e-7))) {
        return std::nullopt;
    }
    return result;
}

} // namespace nkgeo::d2
