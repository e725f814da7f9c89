#pragma once
// Tagged variants: variants whose alternatives are named by an enum, written
// as {"type": name of the alternative held, "content": its value}.
//
// A variant opts in beside its own declaration:
//
//     template <> struct nkqtbase::VariantTag<kelo::rowapi::AnyTable> { using type = kelo::rowapi::Type; };
//
// Alternative N is named by the enum value N.

#include <nkcore/nkenum/nkenum.h>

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

} // namespace nkqtbase
