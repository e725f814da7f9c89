#pragma once
// Configurations, records and helpers shared by the value input archive tests.

#include <nkcore/nkenum/nkenum.h>
#include <nkcore/nkexception.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/sharedptrreferencer.h>

#include <QVariant>

#include <cereal/types/array.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace nkqtbase::test {

using PlainIn = Plain<QVariantInputArchive>;
using PlainTrueIn = PlainTrue<QVariantInputArchive>;

// Objects that the reference tests hand out by reference.
struct Body {
    int tag = 0;
};
struct Sketch {
    int tag = 0;
};
using TestReferencer = SharedPtrReferencer<Body, Sketch>;

template <class T> struct RefuseNull : std::true_type {
};

// As the script API reads its arguments: a referencer and the null reference refused.
using RefIn
    = QVariantInputArchive<TestReferencer, detail::AlwayFalseImpl, detail::AlwayFalseImpl, RefuseNull, false, false>;
// The same with null references accepted.
using RefNullIn = QVariantInputArchive<TestReferencer, detail::AlwayFalseImpl, detail::AlwayFalseImpl,
    detail::AlwayFalseImpl, false, false>;

enum class Align : std::int32_t { left, center, right };
inline constexpr nkenum::Entry<Align> alignNames[]
    = { { Align::left, "left" }, { Align::center, "center" }, { Align::right, "right" } };
constexpr std::span<const nkenum::Entry<Align>> enumEntries(Align)
{
    return alignNames;
}

enum class Shade : std::int32_t { black, white, none };
inline constexpr nkenum::Entry<Shade> shadeNames[]
    = { { Shade::black, "black" }, { Shade::white, "white" }, { Shade::none, "none" } };
constexpr std::span<const nkenum::Entry<Shade>> enumEntries(Shade)
{
    return shadeNames;
}

// A record of the usual shape: named members of every leaf kind.
struct Row {
    int count = 0;
    std::string name;
    double weight = 0.0;
    bool active = false;
    std::optional<double> price;
    std::vector<int> ids;
    Align align = Align::left;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("count", count), cereal::make_nvp("name", name), cereal::make_nvp("weight", weight),
            cereal::make_nvp("active", active), cereal::make_nvp("price", price), cereal::make_nvp("ids", ids),
            cereal::make_nvp("align", align));
    }

    bool operator==(const Row&) const = default;
};

// A record whose reading depends on its class version: version 0 kept the
// width under its old name.
struct Panel {
    double width = 0.0;
    std::uint32_t readVersion = 0;

    template <class Archive> void load(Archive& ar, std::uint32_t version)
    {
        readVersion = version;
        ar(cereal::make_nvp(version == 0 ? "breadth" : "width", width));
    }
};

// A record written without member names: a list of its values.
struct Pair2 {
    int a = 0;
    int b = 0;

    template <class Archive> void serialize(Archive& ar) { ar(a, b); }

    bool operator==(const Pair2&) const = default;
};

template <class T, class Archive = PlainIn>
T loadAs(QVariant tree, typename Archive::ReferencerType* referencer = nullptr)
{
    T value {};
    Archive archive(std::move(tree), referencer);
    archive(value);
    return value;
}

// The message of the NKCerealException that `run` throws, or "<no failure>".
template <class Run> std::string failureOf(Run&& run)
{
    try {
        std::forward<Run>(run)();
    } catch (const NKCerealException& e) {
        return e.what();
    }
    return "<no failure>";
}

} // namespace nkqtbase::test

CEREAL_CLASS_VERSION(nkqtbase::test::Panel, 1);
