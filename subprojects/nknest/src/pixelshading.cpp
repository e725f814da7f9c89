/*
 * Depth-tests and shades a single pixel of a projected triangle. Weights found in the projection
 * interpolate the 3D position for the depth test and, if there are lights, the normal for shading.
 * Depth is written first; colour follows only in the two shaded modes.
 */
#include <nknest/pixelshading.h>

#include <cmath>
#include <cstddef>

namespace nknest::raster {

namespace {

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

double dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void shadePixel(RenderTarget& target, const ShadedTriangle& t, std::int32_t x, std::int32_t y)
{
    const double px = x * t.pixelSize + t.origin[0];
    const double py = y * t.pixelSize + t.origin[1];
    const auto& p0 = t.projected[0];
    const auto& p1 = t.projected[1];
    const auto& p2 = t.projected[2];
    // The weights are ratios to the doubled signed area d, so the winding cancels out. At p0 they
    // are 1, 0 and 0.
    const double d = cross(p1[0] - p0[0], p1[1] - p0[1], p2[0] - p0[0], p2[1] - p0[1]);
    const double w0 = cross(p1[0] - px, p1[1] - py, p2[0] - px, p2[1] - py) / d;
    const double w1 = cross(p2[0] - px, p2[1] - py, p0[0] - px, p0[1] - py) / d;
    const double w2 = 1.0 - w0 - w1;
    Vec3 point {};
    for (std::size_t k = 0; k < 3; ++k) {
        point[k] = w0 * t.vertices[0][k] + w1 * t.vertices[1][k] + w2 * t.vertices[2][k] - target.eye[k];
    }
    const double depth = dot(point, t.viewDirection);

    if (x < 0 || y < 0 || x >= target.depthWidth) {
        return;
    }
    const auto depthIndex = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * target.depthWidth;
    // Smaller depth is nearer; on a tie the earlier pixel stays.
    if (depthIndex >= target.depth.size() || target.depth[depthIndex] <= depth) {
        return;
    }
    // Written before the mode and colour checks, so the other modes still fill the depth buffer.
    target.depth[depthIndex] = depth;
    if (target.renderMode != shadedModes[0] && target.renderMode != shadedModes[1]) {
        return;
    }

    Vec3 c {};
    for (std::size_t k = 0; k < 3; ++k) {
        c[k] = target.ambient[k] * t.material[k];
    }
    if (!target.lights.empty()) {
        Vec3 n {};
        for (std::size_t k = 0; k < 3; ++k) {
            n[k] = w0 * t.normals[0][k] + w1 * t.normals[1][k] + w2 * t.normals[2][k];
        }
        // A zero normal turns into NaN here, every light is then skipped, and the ambient colour
        // remains.
        const double length = std::sqrt(dot(n, n));
        for (auto& v : n) {
            v /= length;
        }
        for (const auto& light : target.lights) {
            const double h = dot(light.direction, n);
            // h >= 0: the light falls on the back of the surface (NaN is skipped too).
            if (!(h < 0.0)) {
                continue;
            }
            for (std::size_t k = 0; k < 3; ++k) {
                // Each light closes part of the gap to 1: from 0.2, a combined strength of 0.5
                // gives 0.2 + 0.8 * 0.5 = 0.6.
                c[k] = c[k] + (1.0 - c[k]) * light.factors[k] * t.material[k] * (-h);
            }
        }
    }
    if (x >= target.colourWidth) {
        return;
    }
    const std::size_t pixel = (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * target.colourWidth) * 4;
    if (pixel + 3 >= target.colour.size()) {
        return;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        // The limit is 255/256, so the product stays below 256 after scaling; 0.5 becomes 128.
        target.colour[pixel + k] = c[k] < 0.99609375 ? static_cast<std::uint8_t>(std::trunc(c[k] * 256.0)) : 255;
    }
    target.colour[pixel + 3] = 255;
}

} // namespace nknest::raster
