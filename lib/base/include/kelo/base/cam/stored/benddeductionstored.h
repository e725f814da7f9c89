#pragma once
// The record of one bend deduction (version 1), shared by every stored form
// that holds one, so that its class version stands once per archive.

#include <kelo/base/cam/benddeduction.h>
#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::cam::stored {

struct StoredBendDeduction {
    BendDeduction& value;
};

template <class Archive> void serialize(Archive& ar, StoredBendDeduction& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::stored::StoredBendDeduction", version);
    }
    ar(s.value.roundDeduction, s.value.innerRadius);
}

} // namespace kelo::cam::stored

NK_CLASS_VERSION(kelo::cam::stored::StoredBendDeduction)
