/*
 * Draws an assembly at twice the requested size and averages the pixels down, which smooths its
 * edges. renderAssemblyIntoImage runs the chain: the renderer's colour buffer moves into a
 * PixelBuffer, halved shrinks it and toImage flips it into a QImage. Both of those steps work on
 * packed 32-bit words with red in the lowest byte.
 */
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/rasterrenderer.h>

#include <QBuffer>

#include <nkcommonqt/images/assemblyimage.h>

#include <algorithm>

namespace nkcommonqt::images {

namespace {

std::uint32_t channel(std::uint32_t word, int index)
{
    return (word >> (8 * index)) & 0xffu;
}

} // namespace

// Grows by one for each full 256 pixels of the shorter side and never drops below 1: 1000 x 700
// gives 700 / 256 = 2, while a side of 511 still gives 1.
double edgeLineWidth(std::int32_t width, std::int32_t height)
{
    const std::int32_t m = std::min(width, height);
    return m < 256 ? 1.0 : static_cast<double>(m / 256);
}

// An odd last column or row has no partner and is left out: 5 x 4 becomes 2 x 2. A side below 2
// gives an empty 0 x 0 buffer.
PixelBuffer halved(const PixelBuffer& buffer)
{
    PixelBuffer result;
    result.width = buffer.width / 2;
    result.height = buffer.height / 2;
    if (result.width <= 0 || result.height <= 0) {
        result.width = result.height = 0;
        return result;
    }
    result.pixels.assign(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height), 0u);
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return buffer
            .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.width) + static_cast<std::size_t>(x)];
    };
    for (std::int32_t y = 0; y < result.height; ++y) {
        for (std::int32_t x = 0; x < result.width; ++x) {
            const std::uint32_t a = at(2 * x, 2 * y), b = at(2 * x + 1, 2 * y);
            const std::uint32_t c = at(2 * x, 2 * y + 1), d = at(2 * x + 1, 2 * y + 1);
            std::uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                // Four bytes add up to at most 1020, so the mean fits a byte and cannot spill into
                // the next channel; 255, 255, 0 and 0 give 510 >> 2 = 127.
                const std::uint32_t mean = (channel(a, k) + channel(b, k) + channel(c, k) + channel(d, k)) >> 2;
                word |= mean << (8 * k);
            }
            result.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(result.width)
                + static_cast<std::size_t>(x)]
                = word;
        }
    }
    return result;
}

QImage toImage(const PixelBuffer& buffer)
{
    QImage image(buffer.width, buffer.height, QImage::Format_ARGB32);
    for (std::int32_t i = 0; i < buffer.height; ++i) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(buffer.height - 1 - i));
        for (std::int32_t j = 0; j < buffer.width; ++j) {
            const std::uint32_t w = buffer.pixels[static_cast<std::size_t>(i) * static_cast<std::size_t>(buffer.width)
                + static_cast<std::size_t>(j)];
            line[j] = qRgba(static_cast<int>(channel(w, 0)), static_cast<int>(channel(w, 1)),
                static_cast<int>(channel(w, 2)), static_cast<int>(channel(w, 3)));
        }
    }
    return image;
}

QImage renderAssemblyIntoImage(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly, std::int32_t width,
    std::int32_t height, const nkgeo::d3::Camera3& camera)
{
    PixelBuffer full;
    {
        nkgeo::d3::RasterRenderer renderer;
        renderer.eye = camera.eye;
        renderer.center = camera.center;
        renderer.width = 2 * width;
        renderer.height = 2 * height;
        // Taken from the requested size, not from the doubled one set above.
        renderer.lineWidth = edgeLineWidth(width, height);
        renderer.view = nkgeo::d3::orthonormalFrame(camera);
        renderer.ambient = nkgeo::Vector3d(0.4, 0.4, 0.4);
        renderer.insertAssembly(assembly, nkgeo::CoordinateSystem3d());
        renderer.render();
        full.width = renderer.colorBuffer.width;
        full.height = renderer.colorBuffer.height;
        full.pixels = std::move(renderer.colorBuffer.values);
    }
    if (full.width == 0 || full.height == 0) {
        // The renderer leaves an empty buffer when there is nothing to fit: the picture is transparent.
        full.width = 2 * width;
        // Doubled like a rendered buffer, so that halving still ends at the requested size.
        full.height = 2 * height;
        full.pixels.assign(static_cast<std::size_t>(full.width) * static_cast<std::size_t>(full.height), 0u);
    }
    return toImage(halved(full));
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace nkcommonqt::images
