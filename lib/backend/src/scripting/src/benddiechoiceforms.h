#pragma once
// Script values of the die choice records: the deduction of a bend, one die
// combination for it, and the die choice of one bend of a bending node. The
// script-API and forwarding archives read them, the output archive writes
// them ("serialization_version" in the first record of each type).

#include "geometryarguments.h"

#include <kelo/base/cam/benddeduction.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <limits>

namespace kelo::cam {

template <class Archive> void serialize(Archive& ar, BendDeduction& deduction, std::uint32_t version)
{
    if (version == 0) {
        // The oldest form had no names; a script value, always a map, cannot
        // hold it, so reading it fails on the first number.
        ar(deduction.roundDeduction, deduction.innerRadius);
        return;
    }
    ar(cereal::make_nvp("roundDeduction", deduction.roundDeduction),
        cereal::make_nvp("innerRadius", deduction.innerRadius));
}

} // namespace kelo::cam

namespace kelo {

template <class Archive> void serialize(Archive& ar, BendDieChoice& choice, std::uint32_t version)
{
    ar(cereal::make_nvp("baseClass", static_cast<cam::BendDeduction&>(choice)),
        cereal::make_nvp("upperDieGroupId", choice.upperDieGroupId),
        cereal::make_nvp("lowerDieGroupId", choice.lowerDieGroupId), cereal::make_nvp("thickness", choice.thickness),
        cereal::make_nvp("type", choice.type));
    // Versions 0 and 1 had no sharp deduction; an absent version is the newest.
    if (version > 1) {
        ar(cereal::make_nvp("sharpDeduction", choice.sharpDeduction));
    }
}

template <class Archive> void save(Archive& ar, const DieChoiceMapEntry& entry, std::uint32_t)
{
    // Die choices name their bends by a bare unsigned number.
    const auto descriptor = static_cast<std::uint32_t>(entry.bendDescriptor);
    ar(cereal::make_nvp("bendDescriptor", descriptor), cereal::make_nvp("bendDieChoice", entry.bendDieChoice));
}

template <class Archive> void load(Archive& ar, DieChoiceMapEntry& entry, std::uint32_t)
{
    std::uint32_t descriptor = std::numeric_limits<std::uint32_t>::max();
    ar(cereal::make_nvp("bendDescriptor", descriptor), cereal::make_nvp("bendDieChoice", entry.bendDieChoice));
    entry.bendDescriptor = static_cast<std::int32_t>(descriptor);
}

} // namespace kelo

NK_CLASS_VERSION(kelo::cam::BendDeduction)
NK_CLASS_VERSION(kelo::BendDieChoice)
NK_CLASS_VERSION(kelo::DieChoiceMapEntry)
