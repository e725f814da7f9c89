#pragma once
// Assemblies seen through a camera, as images with an alpha channel: drawn by
// the software renderer at twice the size and reduced by 2 x 2 averaging.

#include <nkgeo/d3/camera.h>

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
}

namespace nkcommonqt::images {

// Row 0 is the bottom row; bytes red, green, blue, alpha in memory order.
struct PixelBuffer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// Each channel of a result pixel is the truncated mean of its four buffer pixels, not premultiplied.
PixelBuffer halved(const PixelBuffer& buffer);

// Format_ARGB32, turned upright.
QImage toImage(const PixelBuffer& buffer);

// Width and height must be positive. An empty pointer gives a transparent image.
QImage renderAssemblyIntoImage(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly, std::int32_t width,
    std::int32_t height, const nkgeo::d3::Camera3& camera);

// The edge line width for a requested picture size.
double edgeLineWidth(std::int32_t width, std::int32_t height);

// The image as PNG bytes, as the script functions hand them out.
QByteArray pngBytes(const QImage& image);

} // namespace nkcommonqt::images
