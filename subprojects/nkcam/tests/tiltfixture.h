/*
 * Turns a list of polygons into a ready TiltAnalysis, so that a test states only what matters to
 * it. The polygons are wrapped in a part handler, joined with a sheet and a cut technology made
 * from the options, and handed over with the slats and the piece data. The place of a polygon in
 * the list is its piece number, and the per-piece lists in the options follow the same order.
 */
#pragma once
// Sheets of hand-built pieces on a slat grid of 50 mm with tips every 20 mm.

#include <nkgeo/d2/polygon.h>

#include <nkcam/laser/tiltanalysis.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <memory>
#include <string>
#include <vector>

namespace tiltfixture {

using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

inline Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::createRectangle(Point2d { x0, y0 }, Point2d { x1, y1 });
}

// An L of outer size w x h with legs of width 10, lower left corner at (x0, y0).
inline Polygon lShape(double x0, double y0, double w, double h)
{
    const std::vector<Point2d> corners { { x0, y0 }, { x0 + w, y0 }, { x0 + w, y0 + 10 }, { x0 + 10, y0 + 10 },
        { x0 + 10, y0 + h }, { x0, y0 + h } };
    nkgeo::d2::Path path;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo closes the outline: the sixth segment runs from corner 5 back to corner 0.
        // Both w and h must be more than 10, or the legs collapse.
        path.emplace_back(corners[i], corners[(i + 1) % corners.size()]);
    }
    return Polygon(path);
}

inline std::shared_ptr<nkcam::manufacturer::trumpf::laser::PartHandler> handlerOf(std::vector<Polygon> polygons)
{
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    // Taken before the move, after which the size of polygons can't be relied on.
    const std::size_t n = polygons.size();
    handler->contours = std::move(polygons);
    handler->children.resize(n);
    handler->contourIntervals.resize(n);
    return handler;
}

inline nkcam::manufacturer::trumpf::laser::SheetTechnology sheet(double thickness = 2.0,
    nkcam::manufacturer::trumpf::laser::MaterialClass material
    = nkcam::manufacturer::trumpf::laser::MaterialClass::structuralSteel)
{
    nkcam::manufacturer::trumpf::laser::SheetTechnology s;
    s.dimX = 3000.0;
    s.dimY = 1500.0;
    s.thickness = thickness;
    s.material = material;
    // The expected values in the tests are worked out from these two pitches, so changing them
    // changes which slats and tips lie under a piece.
    s.xSeparation = 50.0;
    s.ySeparation = 20.0;
    return s;
}

inline nkcam::manufacturer::trumpf::laser::CutTechnology cut(double gasPressure = 10.0)
{
    nkcam::manufacturer::trumpf::laser::CutTechnology c;
    c.kerfs.fill(0.2);
    c.nozzleRadius = 2.0;
    c.gasPressures.fill(gasPressure);
    return c;
}

using Grid = nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>;
using Exact = nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::exactPositions>;

// Designated initializers must follow the order of declaration, for example slats before shapeIds.
struct Options {
    nkcam::laser::SlatPositions slats = Grid { 0, 2 };
    std::vector<std::int32_t> shapeIds;
    std::vector<std::uint8_t> kinds;
    std::vector<bool> microjointed;
    double gasPressure = 10.0;
    double thickness = 2.0;
    // A code that names no machine type: no safety distance.
    std::string technologyCode = "T1";
    nkcam::manufacturer::trumpf::laser::MaterialClass material
        = nkcam::manufacturer::trumpf::laser::MaterialClass::structuralSteel;
};

inline std::unique_ptr<nkcam::laser::TiltAnalysis> analysis(std::vector<Polygon> polygons, Options options = {})
{
    // Unless told otherwise, every polygon is a shape of its own.
    if (options.shapeIds.empty()) {
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            options.shapeIds.push_back(static_cast<std::int32_t>(i));
        }
    }
    // Moves the polygons away, so the loop that counts them has to come first.
    auto handler = handlerOf(std::move(polygons));
    nkcam::laser::TiltPieceData pieces { options.kinds, options.shapeIds, options.microjointed };
    return std::make_unique<nkcam::laser::TiltAnalysis>(sheet(options.thickness, options.material),
        cut(options.gasPressure), options.technologyCode, std::move(handler), std::move(options.slats),
        std::move(pieces));
}

// The result is the number of the nearest boundary sample, which need not lie exactly on q; the
// queries take nozzle and pivot in this form.
inline std::uint32_t sampleNear(const Polygon& p, Point2d q)
{
    return p.closestPointIndex(q).value();
}

} // namespace tiltfixture
