#pragma once
// Sheets for the approach builder's tests: contours run through the part
// handler, with contour type codes and correction sides set per contour.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <memory>
#include <vector>

namespace nkcam::testing {

using namespace nkcam::manufacturer::trumpf::laser;

inline std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> processedSheet(
    std::vector<nkgeo::d2::Polygon> contours, std::int32_t typeCode = 100, std::int32_t side = 0,
    double arcLimit = -1.0)
{
    auto h = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    h->contours = std::move(contours);
    EXPECT_TRUE(h->process()) << h->log.str();
    for (std::size_t i = 0; i < h->contours.size(); ++i) {
        polygonHandling::VendorPolygonData d;
        d.contourTypeCode = typeCode;
        d.laserCorrectionSide = side;
        d.kindCode = 1;
        d.leadInArcRadiusLimit = arcLimit;
        h->contourData.push_back(d);
    }
    return h;
}

// The default cut technology of the thickness under `name`, with the lead-in
// type and gas given.
inline LaserTechnology technologyFor(double thickness, double dimX, double dimY, std::int32_t leadInType = 1,
    GasType gas = GasType::N2, const char* machine = "L20")
{
    LaserTechnology t;
    t.sheet.dimX = dimX;
    t.sheet.dimY = dimY;
    t.sheet.thickness = thickness;
    t.machine.name = machine;
    CutTechnology cut = defaultCutTechnology(thickness, machine);
    cut.name = "T1";
    cut.gas = gas;
    for (auto& a : cut.approach) {
        a.type = leadInType;
    }
    t.cutTechnologies.push_back(cut);
    return t;
}

inline nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    return nkgeo::d2::Polygon(
        nkgeo::d2::Path { Segment(Point2d(x0, y0), Point2d(x1, y0)), Segment(Point2d(x1, y0), Point2d(x1, y1)),
            Segment(Point2d(x1, y1), Point2d(x0, y1)), Segment(Point2d(x0, y1), Point2d(x0, y0)) });
}

} // namespace nkcam::testing
