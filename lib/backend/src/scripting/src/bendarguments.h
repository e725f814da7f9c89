#pragma once
// Script arguments of die selection and bend zones: the constraints of a die
// group selection for one bend, and how far the dies of one bend reach.

#include "dieselector.h"

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::backend {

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
