#pragma once
// Draws the meshes of an assembly tree into a pixel buffer with a depth buffer,
// without any graphics library: shaded faces lit by directional lights, then
// the body edges as dark lines on top. Made, filled, rendered once, read out.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/shadefacepixel.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace nkgeo::d3 {

class Assembly;

struct RenderTriangle {
    std::array<Vector3d, 3> normals;
    // Red, green, blue in 0..1.
    Vector3d color;
    std::array<Point3d, 3> points;
};

struct RenderEdgeSegment {
    Point3d start;
    Point3d end;
    EdgeDescriptor edge = 0;
    std::shared_ptr<const Brep> brep;
};

template <class T> struct RenderBuffer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<T> values;
};

class RasterRenderer;
using SoftwareRenderer = RasterRenderer;

class RasterRenderer {
public:
    Point3d eye;
    Point3d center;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Half the width of edge lines, in pixels.
    double lineWidth = 1.0;
    // World to view; x and y of the result are the picture plane.
    CoordinateSystem3d view;
    std::vector<RenderTriangle> triangles;
    std::vector<RenderEdgeSegment> edgeSegments;
    // Pixel (x, y) at x + y * width; bytes red, green, blue, alpha.
    RenderBuffer<std::uint32_t> colorBuffer;
    RenderBuffer<double> depthBuffer;
    std::vector<RenderLight> lights;
    Vector3d ambient;

    // Appends the meshes of the node's subtree; `frame` is the frame of the node's parent.
    // Waits for meshes still being computed.
    void insertAssembly(const std::shared_ptr<const Assembly>& node, const CoordinateSystem3d& frame);
    void addEdgeSegments(const std::shared_ptr<const Brep>& brep, EdgeDescriptor edge, const CoordinateSystem3d& frame);
    void addTriangle(const std::shared_ptr<const Brep>& brep, std::uint32_t triangle, const CoordinateSystem3d& frame);
    // Fits the collected content into the buffers, centred and keeping its
    // aspect ratio. Content without extent, or a buffer without pixels, gives a
    // transparent picture; primitives with non-finite coordinates are left out.
    void render();
};

} // namespace nkgeo::d3
