#pragma once
// A raster of pixel values, row after row.

#include <cstdint>
#include <vector>

namespace nkgeo {

template <class Pixel> struct Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Pixel> pixels;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

} // namespace nkgeo
