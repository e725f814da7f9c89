#pragma once
// The sample points of a path (about 0.1 mm apart, without its end point),
// each with the segment it lies on, and the path split at one of them.

#include <nkgeo/d2/path.h>
#include <nkgeo/d2/segmentedit.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser::detail {

struct PathSample {
    std::size_t segment = 0;
    std::size_t index = 0;
    nkgeo::Point2d point;
};

inline std::vector<PathSample> samplesOf(const nkgeo::d2::Path& path)
{
    std::vector<PathSample> out;
    for (std::size_t s = 0; s < path.size(); ++s) {
        const std::vector<nkgeo::Point2d> points = path[s].discretize();
        for (std::size_t i = 0; i < points.size(); ++i) {
            out.push_back({ s, i, points[i] });
        }
    }
    return out;
}

// The path before and from the sample.
inline std::pair<nkgeo::d2::Path, nkgeo::d2::Path> splitAtSample(const nkgeo::d2::Path& path, const PathSample& at)
{
    const auto same
        = [](const nkgeo::Point2d& a, const nkgeo::Point2d& b) { return nkgeo::squaredDistance(a, b) < 1e-8; };
    nkgeo::d2::Path head(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(at.segment));
    nkgeo::d2::Path tail;
    const nkgeo::d2::Segment& s = path[at.segment];
    if (at.index == 0 || same(at.point, s.from)) {
        tail.push_back(s);
    } else if (same(at.point, s.to)) {
        head.push_back(s);
    } else {
        auto [first, second] = nkgeo::d2::split(at.point, s);
        head.push_back(first);
        tail.push_back(second);
    }
    tail.insert(tail.end(), path.begin() + static_cast<std::ptrdiff_t>(at.segment) + 1, path.end());
    return { head, tail };
}

} // namespace nkcam::manufacturer::trumpf::laser::detail
