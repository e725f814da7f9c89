#pragma once
// The face pixel of the software renderer: depth test against the buffer, then
// the colour from the interpolated normal, the ambient part and the lights.

#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <array>
#include <cstdint>
#include <vector>

namespace nkgeo::d3 {

struct RenderLight {
    // Unit vector from the light into the scene.
    Vector3d direction;
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};

struct FacePixel {
    std::int32_t width = 0;
    std::uint32_t* colorBuffer = nullptr;
    double* depthBuffer = nullptr;
    Point3d eye;
    Vector3d ambient;
    const std::vector<RenderLight>* lights = nullptr;
    // centre - eye, not normalised.
    Vector3d view;
    std::array<Point3d, 3> corners;
    std::array<Vector3d, 3> normals;
    // The face colour already lightened.
    Vector3d color;
    std::array<Point2d, 3> projected;
    double pixelSize = 1.0;
    double minX = 0.0;
    double minY = 0.0;
};

// Bytes red, green, blue, 255 in memory order; a channel of at least 255/256 is 255.
std::uint32_t pixelValue(double red, double green, double blue);

// The pixel (x in the low, y in the high 32 bits) must lie inside the buffers.
void shadeFacePixel(std::uint64_t pixel, const FacePixel& face);

} // namespace nkgeo::d3
