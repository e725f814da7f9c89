#pragma once
// Reading counted sequences from untrusted archives: the count comes from the
// stream, so storage grows with what is actually read, never to the stated count.

#include <nkgeo/stored/portableinput.h>

#include <cereal/cereal.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nkgeo::stored {

// The most elements reserved ahead of reading them.
inline constexpr std::size_t reserveLimit = 1024;

template <class Archive> void saveCount(Archive& ar, std::size_t n)
{
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(n)));
}

template <class Archive> cereal::size_type loadCount(Archive& ar)
{
    cereal::size_type n = 0;
    ar(cereal::make_size_tag(n));
    return n;
}

// Calls read(i) for i = 0 .. count - 1 after reserving at most reserveLimit slots in `v`.
template <class Vector, class Read> void loadEach(Vector& v, cereal::size_type count, Read read)
{
    v.reserve(static_cast<std::size_t>(std::min<cereal::size_type>(count, reserveLimit)));
    for (cereal::size_type i = 0; i < count; ++i) {
        read();
    }
}

} // namespace nkgeo::stored
