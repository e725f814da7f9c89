#pragma once
// A vector read or written as a list of the QVariant value archives, for the
// records whose member lists cannot go through cereal's own vector functions
// (a path is a vector of segments with stored functions of its own).

#include <cereal/cereal.hpp>

#include <vector>

namespace nkserialization {

template <class T> struct ListOf {
    std::vector<T>& items;
};

template <class T> ListOf<T> listOf(std::vector<T>& items)
{
    return ListOf<T> { items };
}

template <class Archive, class T> void save(Archive& ar, const ListOf<T>& list)
{
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(list.items.size())));
    for (const auto& item : list.items) {
        ar(item);
    }
}

template <class Archive, class T> void load(Archive& ar, ListOf<T>& list)
{
    cereal::size_type n = 0;
    ar(cereal::make_size_tag(n));
    list.items.resize(static_cast<std::size_t>(n));
    for (auto& item : list.items) {
        ar(item);
    }
}

} // namespace nkserialization
