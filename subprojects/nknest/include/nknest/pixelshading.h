#pragma once
// The per-pixel callback of the software triangle rasteriser: depth by
// barycentric interpolation, the nearest surface kept per pixel (ties keep the
// pixel as it is), shaded by an ambient term and directional lights in the two
// modes that shade faces.

#include <array>
#include <cstdint>
#include <vector>

namespace nknest::raster {

using Vec3 = std::array<double, 3>;

struct DirectionalLight {
    Vec3 direction {};
    Vec3 factors { 1.0, 1.0, 1.0 };
};

// What the callback reads and writes of the renderer.
struct RenderTarget {
    std::int32_t renderMode = 0;
    Vec3 eye {};
    std::int32_t colourWidth = 0;
    // Four bytes per pixel.
    std::vector<std::uint8_t> colour;
    std::int32_t depthWidth = 0;
    // Smaller is nearer.
    std::vector<double> depth;
    std::vector<DirectionalLight> lights;
    Vec3 ambient {};
};

// The triangle being drawn.
struct ShadedTriangle {
    std::array<std::array<double, 2>, 3> projected {};
    std::array<Vec3, 3> vertices {};
    std::array<Vec3, 3> normals {};
    Vec3 material {};
    Vec3 viewDirection {};
    double pixelSize = 1.0;
    std::array<double, 2> origin {};
};

// Shading modes write colour; every mode writes depth.
inline constexpr std::int32_t shadedModes[2] = { 2, 5 };

// Pixels outside the images are ignored.
void shadePixel(RenderTarget& target, const ShadedTriangle& triangle, std::int32_t x, std::int32_t y);

} // namespace nknest::raster
