#pragma once
// Script arguments of die selection and bend zones: the constraints of a die
// group selection for one bend, and how far the dies of one bend reach.

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::backend {

struct DieSelector {
    // Every key is required; the class version is read and not used.
    struct Query {
        double thickness = 0.0;
        // Radians.
        double bendAngle = 0.0;
        // The largest lower die opening the bend's flanges allow.
        double maxOpeningWidth = 0.0;

        template <class Archive> void serialize(Archive& ar, std::uint32_t /*version*/)
        {
            ar(cereal::make_nvp("thickness", thickness), cereal::make_nvp("bendAngle", bendAngle),
                cereal::make_nvp("maxOpeningWidth", maxOpeningWidth));
        }
    };
};

// Unversioned; here the bend is named by a signed number, as the bend zone
// code takes it.
struct BendDieAffectDistanceEntry {
    std::int32_t bendDescriptor = 0;
    double affectDistance = 0.0;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("bendDescriptor", bendDescriptor), cereal::make_nvp("affectDistance", affectDistance));
    }
};

} // namespace kelo::backend
