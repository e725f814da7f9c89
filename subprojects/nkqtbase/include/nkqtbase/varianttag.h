#pragma once
// Tagged variants: variants whose alternatives are named by an enum, written
// as {"type": name of the alternative held, "content": its value}.
//
// A variant opts in beside its own declaration:
//
//     template <> struct nkqtbase::VariantTag<kelo::rowapi::AnyTable> { using type = kelo::rowapi::Type; };
//
// Alternative N is named by the enum value N. It may also name the writer of
// each alternative (see WritesAlternatives).

#include <nkcore/nkenum/nkenum.h>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <type_traits>
#include <variant>

namespace nkqtbase {

template <class Variant> struct VariantTag {
};

template <class Variant>
concept TaggedVariant = requires
{
    typename VariantTag<Variant>::type;
}
&&nkenum::Named<typename VariantTag<Variant>::type>;

// Writes one alternative of a tagged variant into a value output archive:
// "type" with the tag's name, then "content".
template <class Archive, class Tag, class Content> void saveTagged(Archive& ar, Tag tag, const Content& content)
{
    ar(cereal::make_nvp("type", tag));
    ar(cereal::make_nvp("content", content));
    ar.valueEpilogue();
}

// A tagged variant whose VariantTag names a writer per alternative,
// `template <std::size_t N, class Archive> static void write(Archive&, const
// Alternative&)`, is written through it.
template <class Variant, std::size_t N, class Archive>
concept WritesAlternatives = requires(Archive& ar, const std::variant_alternative_t<N, Variant>& content)
{
    VariantTag<Variant>::template write<N>(ar, content);
};

} // namespace nkqtbase
