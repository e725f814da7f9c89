/*
 * Measures whether a bent sheet seen along its bend direction has a rectangular cross-section, and
 * computes the perimeter of such a section with rounded corners. Recognition projects the assembly
 * to a 2D outline, finds the dominant direction of its straight segments, drops the oblique ones
 * and takes the bounding box of the rest. The perimeter is a separate step that starts from the
 * resulting shape and corrects it by the sheet's bends.
 */
#include <kelo/base/cam/rectangularprofile.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/sheet.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3tod2/outline.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelo::cam {

namespace {

constexpr double parallelCosineSquared = 0.9999800001;
constexpr std::size_t fewestSides = 3;
constexpr double smallestSide = 1e-6;
constexpr double cornerLegs = 2.0;

// Comparing squares avoids roots and ignores the sign, so opposite directions count as parallel.
// The limit is 0.99999 squared, a deviation of about 0.26 degrees. A zero vector is parallel to
// everything, since 0 >= 0 holds.
bool parallel(const nkgeo::Vector2d& a, const nkgeo::Vector2d& b)
{
    const double d = nkgeo::dot(a, b);
    return d * d >= parallelCosineSquared * nkgeo::dot(a, a) * nkgeo::dot(b, b);
}

nkgeo::Vector2d direction(const nkgeo::d2::Segment& s)
{
    return s.to - s.from;
}

bool parallel3(const nkgeo::Vector3d& a, const nkgeo::Vector3d& b)
{
    const double d = nkgeo::dot(a, b);
    return d * d >= parallelCosineSquared * nkgeo::dot(a, a) * nkgeo::dot(b, b);
}

struct Group {
    nkgeo::Vector2d direction;
    double squaredLength = 0.;
};

} // namespace

bool isOblique(const nkgeo::Vector2d& u, const nkgeo::Vector2d& v, const nkgeo::d2::Segment& segment)
{
    const auto e = direction(segment);
    return !parallel(e, u) && !parallel(e, v);
}

nkgeo::d3::Camera3 cameraAlongAxis(const nkgeo::Vector3d& axis)
{
    const nkgeo::Vector3d d = nkgeo::normalized(axis);
    // Any up vector not along the view direction: a turn of its coordinates
    // unless that is parallel (a direction along (1, 1, 1)), else the axis
    // it leans on least.
    nkgeo::Vector3d up { d[2], d[0], d[1] };
    if (parallel3(up, d)) {
        // For (1, 1, 1) the three magnitudes tie and min_element returns the first, so up becomes
        // (1, 0, 0).
        const std::size_t least = static_cast<std::size_t>(std::distance(d.entries.begin(),
            std::min_element(
                d.entries.begin(), d.entries.end(), [](double a, double b) { return std::abs(a) < std::abs(b); })));
        up = nkgeo::Vector3d {};
        up[least] = 1.0;
    }
    nkgeo::d3::Camera3 camera;
    camera.center = nkgeo::Point3d::fromVector(d);
    camera.up = up;
    return camera;
}

std::optional<RectangularShape> recognizeRectangularProfile(
    const std::shared_ptr<const nkgeo::d3::Assembly>& assembly, const nkcad::Sheet& sheet)
{
    const auto frame = nkgeo::d3::globalFrame(*assembly);
    const auto camera = cameraAlongAxis(frame.rotationMatrix * nkcad::bendDirection(sheet));
    const auto outline = nkgeo::d3tod2::projectOutline(assembly, camera);

    std::vector<nkgeo::d2::Segment> lines;
    std::copy_if(outline.segments.begin(), outline.segments.end(), std::back_inserter(lines),
        [](const auto& s) { return !s.isArc(); });
    if (lines.empty()) {
        return std::nullopt;
    }
    std::vector<Group> groups;
    for (const auto& line : lines) {
        const auto e = direction(line);
        auto group
            = std::find_if(groups.begin(), groups.end(), [&e](const Group& g) { return parallel(g.direction, e); });
        if (group == groups.end()) {
            groups.push_back({ e, 0. });
            group = std::prev(groups.end());
        }
        // Squares favour long sides over many short ones: one segment of length 10 adds 100, ten
        // of length 1 add only 10.
        group->squaredLength += nkgeo::dot(e, e);
    }
    std::stable_sort(
        groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.squaredLength > b.squaredLength; });
    const nkgeo::Vector2d u = groups.front().direction / nkgeo::norm(groups.front().direction);
    const nkgeo::Vector2d v { -u[1], u[0] };
    std::erase_if(lines, [&](const auto& line) { return isOblique(u, v, line); });
    // The comparison includes equality, so at least four axis-parallel lines must remain.
    if (lines.size() <= fewestSides) {
        return std::nullopt;
    }
    nkgeo::Box2d box;
    // Lines are turned only when u lies along neither axis: u = (0.6, 0.8) gives 0.36 and 0.64,
    // both below the limit, while u = (1, 0) leaves them as they are.
    const bool turn = u[0] * u[0] < parallelCosineSquared && u[1] * u[1] < parallelCosineSquared;
    nkgeo::CoordinateSystem2d toX;
    toX.rotationMatrix.entries = { u[0], -u[1], u[1], u[0] };
    for (const auto& line : lines) {
        nkgeo::extend(box, (turn ? nkgeo::d2::transform(line, toX) : line).boundingBox());
    }
    const double width = box.upper[0] - box.lower[0];
    const double height = box.upper[1] - box.lower[1];
    if (width < smallestSide || height < smallestSide) {
        return std::nullopt;
    }
    return RectangularShape { std::max(width, height), std::min(width, height) };
}

// Each bend trades two straight legs of one radius for its arc. With a right angle and radius 2
// that is (1.5708 - 2) * 2, about -0.858, so a 100 x 50 shape with four such bends has about
// 296.57 instead of 300.
double rectangularPerimeter(const RectangularShape& shape, const nkcad::Sheet& sheet)
{
    double perimeter = 2 * (shape.dimY + shape.dimZ);
    for (const auto& edge : sheet.surfaceGraph.edges()) {
        const auto [angle, radius] = nkcad::bendAngleAndRadius(edge, sheet.surfaceGraph);
        perimeter += (std::abs(angle) - cornerLegs) * std::abs(radius);
    }
    return perimeter;
}

} // namespace kelo::cam
