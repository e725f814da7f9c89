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
    if (node->brep) {
        const nkgeo::d3::PolyBrep& mesh = node->brep->sharedData()->polyBrep.get();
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

// Every triangle cut into k * k similar ones, k chosen for about `target` triangles.
inline std::vector<Triangle> refined(const std::vector<Triangle>& triangles, std::size_t target)
{
    const auto k = static_cast<int>(std::max(1.0,
        std::round(
            std::sqrt(static_cast<double>(target) / static_cast<double>(std::max<std::size_t>(1, triangles.size()))))));
    std::vector<Triangle> out;
    out.reserve(triangles.size() * static_cast<std::size_t>(k * k));
    for (const Triangle& t : triangles) {
        const auto at = [&](int i, int j) {
            return t[0] + (static_cast<double>(i) / k) * (t[1] - t[0]) + (static_cast<double>(j) / k) * (t[2] - t[0]);
        };
        for (int i = 0; i < k; ++i) {
            for (int j = 0; i + j < k; ++j) {
                out.push_back({ at(i, j), at(i + 1, j), at(i, j + 1) });
                if (i + j + 1 < k) {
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
