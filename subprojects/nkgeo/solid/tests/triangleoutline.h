#pragma once
// The projected triangles of a fixture body, refined to about a given count,
// as the directed edges of counter-clockwise triangles: the segment list the
// outline of a tessellated body is closed from.

#include "fixtures.h"

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/valueops.h>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace triangleoutline {

using Triangle = std::array<nkgeo::Point3d, 3>;

inline void collect(const std::shared_ptr<const nkgeo::d3::Assembly>& node, const nkgeo::CoordinateSystem3d& frame,
    std::vector<Triangle>& out)
{
    if (!node) {
        return;
    }
    const nkgeo::CoordinateSystem3d global = nkgeo::compose(frame, node->coordinateSystem);
    if (node->brep()) {
        const nkgeo::d3::PolyBrep& mesh = node->brep()->sharedData()->polyBrep.get();
        for (const auto& t : mesh.polyTriangles) {
            Triangle tri;
            for (int i = 0; i < 3; ++i) {
                tri[i] = nkgeo::apply(global, mesh.polyVertices[t.polyVertexDescriptorTriangle[i].value()].point);
            }
            out.push_back(tri);
        }
    }
    for (const auto& child : node->subAssemblies) {
        collect(child, global, out);
    }
}

// The body's triangles; empty when the fixture is absent.
inline std::vector<Triangle> fixtureTriangles(const std::string& relative)
{
    const std::string text = fixtures::read(relative, fixtures::sourceRoot());
    if (text.empty()) {
        return {};
    }
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    auto root = nkgeo::d3::readStep(text);
    if (root) {
        nkgeo::d3::finalize(*root, nullptr);
    }
    spdlog::set_default_logger(previous);
    std::vector<Triangle> triangles;
    collect(root, nkgeo::CoordinateSystem3d(), triangles);
    return triangles;
}

// About `target` triangles: every triangle cut into k * k similar ones, the
// first few into (k + 1) * (k + 1), which leaves T-junctions where the two
// levels meet (the loops must close across them).
inline std::vector<Triangle> refined(const std::vector<Triangle>& triangles, std::size_t target)
{
    const double n = static_cast<double>(std::max<std::size_t>(1, triangles.size()));
    const int k = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(target) / n))));
    const double finer = (static_cast<double>(target) - n * k * k) / static_cast<double>((k + 1) * (k + 1) - k * k);
    const auto m = static_cast<std::size_t>(std::clamp(finer, 0.0, n));
    std::vector<Triangle> out;
    out.reserve(target + triangles.size());
    for (std::size_t index = 0; index < triangles.size(); ++index) {
        const Triangle& t = triangles[index];
        const int level = index < m ? k + 1 : k;
        const auto at = [&](int i, int j) {
            return t[0] + (static_cast<double>(i) / level) * (t[1] - t[0])
                + (static_cast<double>(j) / level) * (t[2] - t[0]);
        };
        for (int i = 0; i < level; ++i) {
            for (int j = 0; i + j < level; ++j) {
                out.push_back({ at(i, j), at(i + 1, j), at(i, j + 1) });
                if (i + j + 1 < level) {
                    out.push_back({ at(i + 1, j), at(i + 1, j + 1), at(i, j + 1) });
                }
            }
        }
    }
    return out;
}

// The edges of every projected triangle that keeps an area, each run counter-clockwise.
inline nkgeo::d2::Path projectedEdges(const std::vector<Triangle>& triangles, const nkgeo::d3::Camera3& camera)
{
    const nkgeo::CoordinateSystem3d view = nkgeo::d3::orthonormalFrame(camera);
    nkgeo::d2::Path edges;
    edges.reserve(3 * triangles.size());
    for (const Triangle& t : triangles) {
        std::array<nkgeo::Point2d, 3> p;
        for (int i = 0; i < 3; ++i) {
            const nkgeo::Point3d q = view * t[i];
            p[i] = nkgeo::Point2d(q.x(), q.y());
        }
        const double doubledArea = nkgeo::cross(p[1] - p[0], p[2] - p[0]);
        if (std::abs(doubledArea) < 1e-8) {
            continue;
        }
        if (doubledArea < 0) {
            std::swap(p[1], p[2]);
        }
        for (int i = 0; i < 3; ++i) {
            edges.push_back(nkgeo::d2::Segment(p[i], p[(i + 1) % 3]));
        }
    }
    return edges;
}

} // namespace triangleoutline
