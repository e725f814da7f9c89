/*
 * Decides whether two sets of paths hold the same shapes up to position, quarter turns and
 * mirroring. Each path of the first set needs its own partner in the second, found by trying eight
 * symmetries with both paths moved to the origin. Shapes are compared by vertices lying near the
 * other path, not segment by segment.
 */
#include <kelo/base/pathset/pathsisomorphic.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <array>
#include <limits>

namespace kelo {

namespace {

// The symmetries of the square, in the order they are tried: (x axis, y axis).
nkgeo::CoordinateSystem2d frame(double xx, double xy, double yx, double yy)
{
    nkgeo::CoordinateSystem2d cs;
    // Column-major: the first column is the image of x, the second that of y.
    cs.rotationMatrix = nkgeo::Matrix<double, 2, 2>(xx, xy, yx, yy);
    return cs;
}

const std::array<nkgeo::CoordinateSystem2d, 8>& symmetries()
{
    // The first four are rotations with determinant 1, the last four are reflections with
    // determinant -1.
    static const std::array<nkgeo::CoordinateSystem2d, 8> frames { frame(1, 0, 0, 1), frame(0, -1, 1, 0),
        frame(-1, 0, 0, -1), frame(0, 1, -1, 0), frame(1, 0, 0, -1), frame(0, 1, 1, 0), frame(-1, 0, 0, 1),
        frame(0, -1, -1, 0) };
    return frames;
}

} // namespace

nkgeo::d2::Path moveToOrigin(const nkgeo::d2::Path& path)
{
    if (path.empty()) {
        return {};
    }
    double x = std::numeric_limits<double>::max();
    double y = std::numeric_limits<double>::max();
    for (const auto& segment : path) {
        const auto box = segment.boundingBox();
        x = std::min(x, box.lower.x());
        y = std::min(y, box.lower.y());
    }
    return nkgeo::d2::translate(nkgeo::Vector2d(-x, -y), path);
}

bool liesOn(const nkgeo::d2::Path& a, const nkgeo::d2::Path& b, double tolerance)
{
    const auto near = [&](const nkgeo::Point2d& p) {
        return std::any_of(
            b.begin(), b.end(), [&](const nkgeo::d2::Segment& s) { return nkgeo::d2::isNear(p, s, tolerance); });
    };
    const auto vertices = nkgeo::d2::pathVertices(a);
    return std::all_of(vertices.begin(), vertices.end(), near);
}

bool pathsIsomorphic(
    const nkstd::vector<nkgeo::d2::Path>& first, const nkstd::vector<nkgeo::d2::Path>& second, double tolerance)
{
    if (first.size() != second.size()) {
        return false;
    }
    std::vector<bool> matched(second.size(), false);
    for (const auto& a : first) {
        bool found = false;
        for (std::size_t j = 0; j < second.size() && !found; ++j) {
            // A partner is used once, so two equal squares in the first set need two in the
            // second.
            if (matched[j]) {
                continue;
            }
            const auto b = moveToOrigin(second[j]);
            for (const auto& cs : symmetries()) {
                // The move has to follow the symmetry, which shifts the lower corner: the box [0,
                // 2] x [0, 1] under the second frame becomes [0, 1] x [-2, 0].
                const auto moved = moveToOrigin(nkgeo::d2::transform(a, cs));
                // One direction is not enough: an L made of two sides of a square lies on the
                // square, but the square's opposite corner is not on the L.
                if (liesOn(moved, b, tolerance) && liesOn(b, moved, tolerance)) {
                    matched[j] = true;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace kelo
