#pragma once
// Parts turned into the integer grid once per rotation and settings. Records
// are shared and never change; a rotation a whole number of quarter turns
// away from one already converted is derived from it by an exact integer
// rotation instead of being converted again.

#include <nkcore/classversions.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/nest/inttypes.h>

#include <cereal/cereal.hpp>
#include <nknest/records.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nknest {

namespace api {

struct PreprocessedIopImpl {
    // In [0, 2pi): the rotation the record's polygon really has.
    double angle = 0.0;
    nkgeo::CoordinateSystem2d rotation;
    GlobalSettings settings;
    // The part turned by `angle`, in grid units, grown by half the distance.
    nkgeo::d2::BoostPolygon<int> polygon;
    // The coarse shapes of angle concepts 0 and 1; empty until computed.
    nkgeo::d2::RectilinearPolygonWithHoles rectilinearShape;
    nkgeo::d2::BoostPolygon<int> arbitraryShape;

    // Same angle within the angle tolerance, same boundary within 1e-4, same
    // distance and polygonization tolerance within 0.01, same hole setting.
    bool matches(double angle, const GlobalSettings& settings) const;
    bool hasShape(std::int32_t angleConcept) const;
    // Sets the target's shape of that concept to this record's, turned by the
    // quarter turns between the two angles.
    void rectilinearShapeRotatedInto(PreprocessedIopImpl& target) const;
    void arbitraryShapeRotatedInto(PreprocessedIopImpl& target) const;
    void computeRectilinearShape(double scale);
    void computeArbitraryShape(double scale);
};

} // namespace api

// The previous data is only read; the result keeps all of its records.
api::PreprocessedData preprocess(const nkgeo::d2::InnerOuterPolygon& iop, const std::vector<double>& rotations,
    const api::GlobalSettings& settings, const api::PreprocessedData& previous);
// The same preparation of one part, under the name the nesting drivers use.
inline api::PreprocessedData preprocessPart(const nkgeo::d2::InnerOuterPolygon& iop,
    const std::vector<double>& rotations, const api::GlobalSettings& settings, const api::PreprocessedData& previous)
{
    return preprocess(iop, rotations, settings, previous);
}
std::optional<api::PreprocessedIop> findPreprocessed(
    const api::PreprocessedData& data, double angle, const api::GlobalSettings& settings);
std::optional<api::PreprocessedIop> findQuarterTurnRelativeWithShape(
    const api::PreprocessedData& data, double angle, const api::GlobalSettings& settings, std::int32_t angleConcept);

} // namespace nknest

NK_CLASS_VERSION(nknest::api::PreprocessedIopImpl)
