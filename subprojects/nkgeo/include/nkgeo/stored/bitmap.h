#pragma once
// The stored form of bitmaps: width, height, then the counted pixels, each a
// record of its own.

#include <nkgeo/bitmap.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/values.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace nkgeo {

template <class Archive, class Pixel> void save(Archive& ar, const Bitmap<Pixel>& bitmap, std::uint32_t /*version*/)
{
    ar(bitmap.width, bitmap.height);
    stored::saveCount(ar, bitmap.pixels.size());
    for (const auto& pixel : bitmap.pixels) {
        ar(pixel);
    }
}

template <class Archive, class Pixel> void load(Archive& ar, Bitmap<Pixel>& bitmap, std::uint32_t /*version*/)
{
    ar(bitmap.width, bitmap.height);
    const auto count = stored::loadCount(ar);
    bitmap.pixels.clear();
    stored::loadEach(bitmap.pixels, count, [&] {
        Pixel pixel {};
        ar(pixel);
        bitmap.pixels.push_back(pixel);
    });
}

} // namespace nkgeo
