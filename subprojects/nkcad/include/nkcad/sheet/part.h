#pragma once
// A detected part: its body and its elements, the first of which says what
// kind of part it is (a sheet or a tube).

#include <nkcad/sheet/beading.h>
#include <nkcad/sheet/circulartube.h>
#include <nkcad/sheet/pocket.h>
#include <nkcad/sheet/protrusion.h>
#include <nkcad/sheet/sheet.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>
#include <variant>

namespace nkcad {

// The alternative's index is stored before each element.
using Feature = std::variant<Sheet, Protrusion, Beading, Pocket, Countersinking, CircularTube>;

class Part {
public:
    Part() = default;
    // Throws std::bad_weak_ptr when the body is gone.
    Part(const std::weak_ptr<const nkgeo::d3::Brep>& brep, nkstd::vector<Feature> features)
        : m_brep(brep)
        , m_features(std::move(features))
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

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::make_nvp("brep", m_brep), cereal::make_nvp("features", m_features));
    }

private:
    std::shared_ptr<const nkgeo::d3::Brep> m_brep;
    nkstd::vector<Feature> m_features;
};

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Part, 0)
