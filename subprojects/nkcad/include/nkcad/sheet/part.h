#pragma once
// A detected part: its body and its elements, the first of which says what
// kind of part it is (a sheet or a tube).

#include <nkcad/sheet/beading.h>
#include <nkcad/sheet/circulartube.h>
#include <nkcad/sheet/pocket.h>
#include <nkcad/sheet/protrusion.h>
#include <nkcad/sheet/sheet.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>

namespace nkcad {

// The alternative's index is stored before each element.
using PartElement = std::variant<Sheet, Protrusion, Beading, Pocket, Countersinking, CircularTube>;
// The name the sheet detection's feature lists use.
using Feature = PartElement;

// An element without a value (left so by a failed assignment) raises what a
// visit of it raises: std::bad_variant_access "std::visit: variant is valueless".
inline void requireElementValue(const PartElement& element)
{
    if (element.valueless_by_exception()) {
        std::visit([](const auto&) {}, element);
    }
}

// Reads the legacy feature list of a part stored in version 0 (count, then
// the records behind polymorphic pointers) and converts it.
nkstd::vector<PartElement> loadLegacyFeatures(cereal::PortableBinaryInputArchive& archive);

class Part {
public:
    using Element = PartElement;

    Part() = default;
    // Throws std::bad_weak_ptr when the body is gone.
    Part(const std::weak_ptr<const nkgeo::d3::Brep>& brep, nkstd::vector<Feature> features)
        : m_brep(brep)
        , m_features(std::move(features))
    {
    }

    // Takes the body's shared handle; throws std::bad_weak_ptr when none owns it.
    Part(const nkgeo::d3::Brep& brep, nkstd::vector<PartElement>&& elements)
        : m_brep(brep.shared_from_this())
        , m_features(std::move(elements))
    {
    }

    const std::shared_ptr<const nkgeo::d3::Brep>& brep() const noexcept { return m_brep; }

    bool isSheet() const noexcept { return !m_features.empty() && std::holds_alternative<Sheet>(m_features.front()); }
    const Sheet& sheet() const { return std::get<Sheet>(m_features.front()); }
    bool isTube() const noexcept
    {
        return !m_features.empty() && std::holds_alternative<CircularTube>(m_features.front());
    }
    const CircularTube& tube() const { return std::get<CircularTube>(m_features.front()); }

    std::uint32_t featureCount() const noexcept { return static_cast<std::uint32_t>(m_features.size()); }
    const Feature& feature(std::uint32_t index) const { return m_features[index]; }
    std::int32_t elementCount() const noexcept { return static_cast<std::int32_t>(m_features.size()); }
    // Throws std::out_of_range past the last element.
    const PartElement& element(std::uint32_t index) const { return m_features.at(index); }

    // The face uses of all elements, ascending, once each.
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faceUses() const;
    // The share of the body's tessellated surface that the elements cover, in
    // [0, 1]; 0 unless the part is a consistent sheet part. A share within 1e-9
    // of 1 is 1, so that a fully covered sheet is not refused by rounding.
    double coveredAreaRatio() const;
    double sheetAreaShare() const { return coveredAreaRatio(); }
    // Gives the surface graphs of every sheet element the part's body handle.
    void rebindSheetGraphs();

    // Always the current form: the body, then the elements with their
    // alternative's index.
    template <class Archive> void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::make_nvp("brep", m_brep), cereal::make_nvp("features", nkgeo::stored::sequence(m_features)));
    }

    // Version 0 held the legacy feature records (portable binary archives
    // only), which are converted here. A failure before the elements are
    // bound leaves the part as it was.
    template <class Archive> void load(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::Part", version);
        std::shared_ptr<const nkgeo::d3::Brep> body;
        archive(cereal::make_nvp("brep", body));
        nkstd::vector<PartElement> elements;
        if (version != 0) {
            archive(cereal::make_nvp("features", nkgeo::stored::sequence(elements)));
        } else if constexpr (std::is_same_v<Archive, cereal::PortableBinaryInputArchive>) {
            elements = loadLegacyFeatures(archive);
        } else {
            throw NKCerealException("Part: legacy features only in binary archives");
        }
        if (!body) {
            throw NKCerealException("Brep invalid");
        }
        *this = Part(*body, std::move(elements));
        rebindSheetGraphs();
    }

private:
    std::shared_ptr<const nkgeo::d3::Brep> m_brep;
    nkstd::vector<Feature> m_features;
};

// The face uses of one element; std::bad_variant_access for a valueless one.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> elementFaceUses(const PartElement& element);
// The tessellated area of the faces of the body's region 0; 0 without shells.
double brepSurfaceArea(const nkgeo::d3::Brep& brep);
// covered / total as a share: 0 when the quotient is not greater than 0 (not a
// number included), 1 when it is 1 or more or less than 1e-9 below 1, since the
// two areas are sums of the same faces taken in different orders.
double coveredShare(double covered, double total);

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Part, 1)
