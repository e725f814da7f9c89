#pragma once
// The face distances of a sheet: one lazily filled cache shared by every copy
// of the sheet, made on first request from the sheet's body and thickness (so
// a sheet read back from a project file measures again when asked).

#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/facedistancematrix.h>

#include <memory>
#include <mutex>

namespace nkcad {

class SheetFaceDistances {
public:
    SheetFaceDistances();
    // Takes a cache that was built already (by the detection).
    explicit SheetFaceDistances(std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> cache);

    // The cache, made now from the body with the thickness as tolerance when
    // there is none yet; null without a body. Several threads may ask at once.
    std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> cache(
        const std::shared_ptr<const nkgeo::d3::Brep>& brep, double thickness) const;

private:
    struct Cell {
        std::mutex lock;
        std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> cache;
    };
    std::shared_ptr<Cell> m_cell;
};

} // namespace nkcad
