/*
 * Colours one pixel of a projected triangle. The pixel is mapped back to view coordinates, its
 * barycentric weights interpolate position and normal, and the lights are added only if the depth
 * test passes.
 */
#include <nkgeo/d2/scantriangle.h>
#include <nkgeo/d3/shadefacepixel.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d3 {

namespace {

double cross2(const Vector2d& a, const Vector2d& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The first limit is 255/256. A value of 1.0 would otherwise give 256 and spill into the next
// channel; 0.5 gives 128, and NaN ends up as 0.
std::uint32_t channelByte(double value)
{
    if (value >= 0.99609375) {
        return 255;
    }
    if (!(value > 0.0)) {
        return 0;
    }
    return static_cast<std::uint32_t>(value * 256.0);
}

} // namespace

std::uint32_t pixelValue(double red, double green, double blue)
{
    return channelByte(red) | (channelByte(green) << 8) | (channelByte(blue) << 16) | 0xff000000u;
}

void shadeFacePixel(std::uint64_t pixel, const FacePixel& face)
{
    const std::int64_t x = d2::pixelX(pixel);
    const std::int64_t y = d2::pixelY(pixel);
    const Point2d p(
        static_cast<double>(x) * face.pixelSize + face.minX, static_cast<double>(y) * face.pixelSize + face.minY);
    const auto& [p0, p1, p2] = face.projected;
    const double area = cross2(p1 - p0, p2 - p0);
    // Each weight is 1 at its own corner and 0 on the opposite side. The caller must rule out a
    // zero area.
    const double l0 = cross2(p1 - p, p2 - p) / area;
    const double l1 = cross2(p2 - p, p0 - p) / area;
    const double l2 = 1.0 - l0 - l1;
    const Vector3d w
        = l0 * face.corners[0].toVector() + l1 * face.corners[1].toVector() + l2 * face.corners[2].toVector();
    const double depth = dot(w - face.eye.toVector(), face.view);
    double& stored = face.depthBuffer[x + y * face.width];
    // At equal depth the surface drawn first stays.
    if (stored <= depth) {
        return;
    }
    stored = depth;
    Vector3d n = l0 * face.normals[0] + l1 * face.normals[1] + l2 * face.normals[2];
    const double length = std::sqrt(dot(n, n));
    if (length > 0.0) {
        n = (1.0 / length) * n;
    }
    double r = face.ambient.x() * face.color.x();
    double g = face.ambient.y() * face.color.y();
    double b = face.ambient.z() * face.color.z();
    if (face.lights != nullptr) {
        for (const RenderLight& light : *face.lights) {
            const double k = dot(light.direction, n);
            if (k < 0.0) {
                // Each light fills part of what is left up to 1, so several lights cannot
                // overshoot for inputs between 0 and 1. With r = 0.2, full light, colour 0.5 and k
                // = -1, the result is 0.2 + 0.8 * 0.5 = 0.6.
                r += (1.0 - r) * light.red * face.color.x() * -k;
                g += (1.0 - g) * light.green * face.color.y() * -k;
                b += (1.0 - b) * light.blue * face.color.z() * -k;
            }
        }
    }
    face.colorBuffer[x + y * face.width] = pixelValue(r, g, b);
}

} // namespace nkgeo::d3
