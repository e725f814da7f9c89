#pragma once
// Coordinate systems in the QVariant value archives: {"origin", "unitaryMatrix"};
// the class version 0 of scripts written before the rename names the matrix
// "rotationMatrix".

#include <nkgeo/stored/values.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

namespace nkgeo {

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X,
    class T, std::size_t D>
void serialize(
    nkqtbase::QVariantOutputArchive<R, U, F, N, V, X>& ar, CoordinateSystem<T, D>& cs, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("origin", cs.origin), cereal::make_nvp("unitaryMatrix", cs.rotationMatrix));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X,
    class T, std::size_t D>
void serialize(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, CoordinateSystem<T, D>& cs, std::uint32_t version)
{
    ar(cereal::make_nvp("origin", cs.origin),
        cereal::make_nvp(version == 0 ? "rotationMatrix" : "unitaryMatrix", cs.rotationMatrix));
}

} // namespace nkgeo
