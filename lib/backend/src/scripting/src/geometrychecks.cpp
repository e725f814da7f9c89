/*
 * Converts segments, layer descriptors and styles between their script and native forms, and
 * brings paths into a normal form. Script segments and descriptors that fail a check come back as
 * an empty optional. The point order defined first carries through segmentLess into canonicalized,
 * so changing it changes where closed chains start and which way open chains run.
 */
#include "geometrychecks.h"

#include <nkgeo/d2/path.h>

#include <cmath>

namespace kelo::backend {

namespace {

constexpr double squaredTolerance = 1e-8;

bool finite(const nkgeo::Point2d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// y decides only when x is exactly equal: (1, 5) comes before (2, 0), and (1, 0) before (1, 5).
bool pointLess(const nkgeo::Point2d& a, const nkgeo::Point2d& b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

bool segmentLess(const nkgeo::d2::Segment& a, const nkgeo::d2::Segment& b)
{
    // Testing the start points both ways leaves the end points to decide only between equal
    // starts. Type and centre are not compared, so two arcs with the same ends rank as equal.
    if (pointLess(a.from, b.from)) {
        return true;
    }
    if (pointLess(b.from, a.from)) {
        return false;
    }
    return pointLess(a.to, b.to);
}

} // namespace

std::optional<nkgeo::d2::Segment> segmentFromContent(const SegmentContent& c)
{
    using nkgeo::d2::Segment;
    // Not-a-number passes every distance test below, and would travel into scenes and files.
    if (!finite(c.from) || !finite(c.to) || (c.kind == SegmentContent::Kind::arc && !finite(c.center))) {
        return std::nullopt;
    }
    if (c.kind == SegmentContent::Kind::line) {
        if (squaredDistance(c.from, c.to) < squaredTolerance) {
            return std::nullopt;
        }
        return Segment(c.from, c.to);
    }
    const double fc = squaredDistance(c.from, c.center);
    const double tc = squaredDistance(c.to, c.center);
    // An end on the centre would leave no radius. The ends are not compared with each other, so an
    // arc whose ends coincide passes this check.
    if (fc < squaredTolerance || tc < squaredTolerance) {
        return std::nullopt;
    }
    // The constructor settles the centre between the two candidates and takes the mean end distance as radius.
    return Segment(c.from, c.to, c.center, c.ccw ? Segment::Type::arcCcw : Segment::Type::arcCw);
}

SegmentContent toSegmentContent(const nkgeo::d2::Segment& s)
{
    SegmentContent c;
    c.from = s.from;
    c.to = s.to;
    if (s.type == nkgeo::d2::Segment::Type::line) {
        c.kind = SegmentContent::Kind::line;
    } else {
        c.kind = SegmentContent::Kind::arc;
        c.center = s.center;
        c.ccw = s.type == nkgeo::d2::Segment::Type::arcCcw;
    }
    return c;
}

std::optional<std::vector<std::uint32_t>> toLayerIndices(
    const std::vector<std::int32_t>& descriptors, const nkgeo::d2::Layered& layered)
{
    std::vector<std::uint32_t> result;
    result.reserve(descriptors.size());
    for (const std::int32_t d : descriptors) {
        // A negative descriptor wraps to a large index, so one comparison covers both bounds: -1
        // becomes 4294967295. A single bad descriptor rejects the whole list, while duplicates and
        // order are kept.
        const auto index = static_cast<std::uint32_t>(d);
        if (index >= layered.layers.size()) {
            return std::nullopt;
        }
        result.push_back(index);
    }
    return result;
}

// zValue is not part of the native style; sceneStyleToObjectData carries it.
nkgeo::d2::scene::Style sceneStyleToStyle(const SceneStyle& style)
{
    nkgeo::d2::scene::Style s;
    s.strokeColor = style.strokeColor.value_or(nkgeo::d2::scene::Color::black);
    s.strokeStyle = style.strokeStyle.value_or(nkgeo::d2::scene::StrokeStyle::continuous);
    s.strokeWidth = style.strokeWidth.value_or(1.0);
    s.fillColor = style.fillColor.value_or(nkgeo::Vector4d { 0.75, 0.75, 0.75, 1.0 });
    return s;
}

nkgeo::d2::scene::ObjectData sceneStyleToObjectData(const SceneStyle& style)
{
    nkgeo::d2::scene::ObjectData d;
    d.zValue = style.zValue.value_or(0.0);
    return d;
}

GeometrySceneStyle toGeometrySceneStyle(const SceneStyle& style)
{
    GeometrySceneStyle result;
    result.style = sceneStyleToStyle(style);
    result.data = sceneStyleToObjectData(style);
    return result;
}

nkgeo::d2::Path canonicalized(const nkgeo::d2::Path& path)
{
    if (path.empty()) {
        return path;
    }
    if (nkgeo::d2::isClosed(path, 1e-4)) {
        std::size_t smallest = 0;
        for (std::size_t k = 1; k < path.size(); ++k) {
            // The strict comparison keeps the earliest of equal segments.
            if (segmentLess(path[k], path[smallest])) {
                smallest = k;
            }
        }
        // Rotating keeps the direction of travel: with smallest at 2, segments 0 1 2 3 become 2 3
        // 0 1.
        nkgeo::d2::Path rotated;
        rotated.reserve(path.size());
        rotated.insert(rotated.end(), path.begin() + static_cast<std::ptrdiff_t>(smallest), path.end());
        rotated.insert(rotated.end(), path.begin(), path.begin() + static_cast<std::ptrdiff_t>(smallest));
        return rotated;
    }
    // A chain from (5, 0) to (1, 0) is reversed; one with equal ends stays as it is.
    if (pointLess(path.back().to, path.front().from)) {
        return nkgeo::d2::reversed(path);
    }
    return path;
}

} // namespace kelo::backend
