#pragma once
// Reading counted sequences from untrusted archives: the count comes from the
// stream, so storage grows with what is actually read, never to the stated count.

#include <nkgeo/stored/portableinput.h>

#include <cereal/cereal.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// A vector in cereal's own form (count, then each element), read so that its
// storage grows with the elements actually read. Wrap a member in the field:
// archive(cereal::make_nvp("name", sequence(member))).
template <class Vector> struct Sequence {
    Vector& items;

    template <class Archive> void save(Archive& ar) const
    {
        saveCount(ar, items.size());
        for (const auto& item : items) {
            ar(item);
        }
    }

    template <class Archive> void load(Archive& ar)
    {
        const auto count = loadCount(ar);
        items.clear();
        loadEach(items, count, [&] {
            items.emplace_back();
            ar(items.back());
        });
    }
};

template <class Vector> Sequence<Vector> sequence(Vector& items)
{
    return { items };
}

// A vector written as its count and then each element through `each`, for
// elements that have no binding of their own. A loaded list replaces `list`
// only once every element is read.
template <class Archive, class T, class Each> void serializeEach(Archive& ar, std::vector<T>& list, Each each)
{
    if constexpr (Archive::is_loading::value) {
        std::vector<T> read;
        loadEach(read, loadCount(ar), [&] { each(read.emplace_back()); });
        list = std::move(read);
    } else {
        saveCount(ar, list.size());
        for (auto& element : list) {
            each(element);
        }
    }
}

} // namespace nkgeo::stored
