/*
 * Builds a solid of the unfolded sheet, with the chosen side facing up at z = 0 and the requested
 * pockets and countersinks worked into it. flatSolid lays the bend graph out in the plane, turns
 * the largest outline into a plate and then takes the elements one after another. For an element,
 * flangeOf finds its flange, placement gives that flange's frame, and loopRegion carries the rim
 * from the folded body into the flat pattern. Elements that are neither pocket nor countersink
 * leave the plate as it is.
 */
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/flatsolid.h>
#include <nkcad/features/featurerims.h>
#include <nkcad/sheet/bendframes.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>

#include <cmath>

namespace nkcad {

bool isPocketOrCountersinking(const PartElement& element)
{
    // The answer depends on the type of the held alternative alone; without decay the const
    // reference would match neither type.
    return std::visit(
        [](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            return std::is_same_v<T, Pocket> || std::is_same_v<T, Countersinking>;
        },
        element);
}

namespace bendgraph {

namespace {

// The vertex counts in the surface graph, so it has to pass through flangeOf before it can index a
// flange; side is only compared for equality with the side asked of flatSolid.
struct ElementPlace {
    nkgraph::Vertex surfaceVertex = 0;
    std::int32_t side = 0;
};

nkgraph::Vertex flangeOf(const BendGraph& graph, nkgraph::Vertex surfaceVertex)
{
    const auto& map = graph.graphData().surfaceToBendVertex;
    if (map) {
        return map->at(surfaceVertex);
    }
    // Without a map, surface graph and bend graph share their vertex numbers.
    return surfaceVertex;
}

// The flange frame in the flat pattern, mirrored in x for the other side.
Frame2d placement(const BendGraph& graph, const FlatLayout& layout, const ElementPlace& place, std::int32_t side)
{
    Frame2d frame = layout.flangeFrames.at(flangeOf(graph, place.surfaceVertex));
    // Negating the first matrix column mirrors local x and keeps the origin: with an unrotated
    // frame at (10, 0), the point (2, 1) lands on (8, 1) instead of (12, 1).
    if (place.side != side) {
        frame.rotationMatrix.entries[0] = -frame.rotationMatrix.entries[0];
        frame.rotationMatrix.entries[1] = -frame.rotationMatrix.entries[1];
    }
    return frame;
}

nkgeo::d2::Area loopRegion(const Sheet& sheet, const PartElement& element,
    const std::vector<nkgeo::d3::LoopUseDescriptor>& loops, const Frame2d& frame)
{
    const auto faceUses = elementFaceUses(element);
    if (faceUses.empty()) {
        return nkgeo::d2::Area();
    }
    const nkgeo::d3::Brep& brep = *sheet.brep;
    nkgeo::d2::Area region
        = nkgeo::d3tod2::loopsArea(brep, faceUses.front(), faceUseFrame(brep, faceUses.front()), false, loops);
    region.transform(frame);
    return region;
}

} // namespace

std::shared_ptr<nkgeo::d3::Brep> flatSolid(
    const BendGraph& graph, std::int32_t side, const std::vector<std::int32_t>& elementIndices)
{
    const FlatLayout layout = flatLayout(graph);
    const double t = sheetThickness(graph);
    const auto flat = flatArea(graph, layout);
    if (!flat || flat->isEmptyOperand()) {
        return nullptr;
    }
    const auto regions = nkgeo::d2::innerOuterPolygons(*flat, 0.1, 0.01, 0.01);
    if (regions.empty()) {
        return nullptr;
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < regions.size(); ++i) {
        // Only one region becomes the plate, the others are dropped. Absolute values make the
        // choice independent of the polygon's orientation, and a tie keeps the earlier region.
        if (std::abs(regions[i].outerPolygon.signedArea()) > std::abs(regions[largest].outerPolygon.signedArea())) {
            largest = i;
        }
    }
    nkgeo::d3::BodyBuilder body = nkgeo::d3::BodyBuilder::sheet(regions[largest], nkgeo::Vector3d { 0, 0, -t }, {});

    // sheetThickness above has already thrown for a graph without a part, so the pointer is set
    // here.
    const Part& part = *graph.graphData().part;
    const Sheet& sheet = part.sheet();
    for (const std::int32_t index : elementIndices) {
        const PartElement& element = part.element(static_cast<std::uint32_t>(index));
        if (const auto* pocket = std::get_if<Pocket>(&element)) {
            const ElementPlace place { pocket->protrusion.vertex, pocket->protrusion.upperSurfaceGraphFlag };
            const nkgeo::d2::Area region = loopRegion(sheet, element,
                std::vector<nkgeo::d3::LoopUseDescriptor>(pocket->rim.begin(), pocket->rim.end()),
                placement(graph, layout, place, side));
            const double w = pocket->depth;
            // The prism is 2w high and centred on the face it enters, so it reaches w deep and
            // sticks out by w, with no face flush with the sheet. For t = 2 and w = 0.5 it spans
            // -0.5 to 0.5 on the chosen side and -2.5 to -1.5 on the other.
            const double z0 = place.side == side ? -w : -(t + w);
            nkgeo::d3::BodyBuilder cut
                = nkgeo::d3::BodyBuilder::sheet(region, nkgeo::Vector3d { 0, 0, 2 * w }, { { 0, 0, z0 } });
            nkgeo::d3::BodyBuilder::merge(2, body, cut);
        } else if (const auto* countersink = std::get_if<Countersinking>(&element)) {
            const auto measures = countersinkingMeasures(*countersink, sheet);
            if (!measures) {
                continue;
            }
            const ElementPlace place { countersink->vertex, countersink->upperSurfaceGraphFlag };
            const nkgeo::d2::Area region
                = loopRegion(sheet, element, { measures->loopUse }, placement(graph, layout, place, side));
            const auto box = region.boundingBox();
            // The rim is a circle, so the middle of its box is its centre, already in flat pattern
            // coordinates.
            const double cx = (box.lower[0] + box.upper[0]) / 2;
            const double cy = (box.lower[1] + box.upper[1]) / 2;
            const auto uses = sheet.brep->edgeUses(measures->loopUse);
            if (uses.empty()) {
                continue;
            }
            const double r0 = nkgeo::d3::circleRadius(*sheet.brep, sheet.brep->edgeOf(uses.front()));
            const double r1 = measures->radius;
            const double d = measures->distance;
            const double k = (r0 - r1) / d;
            double h = 0;
            double rho0 = 0;
            double rho1 = 0;
            // The cone starts d outside the sheet and has radius r0 at the surface. A steep slope
            // runs on to the apex: r0 = 5, r1 = 3, d = 2 give k = 1, h = 7 and rho0 = 7, which is
            // 5 again after 2. As k nears 0 the apex would move off to infinity, hence the other
            // branch.
            if (k > 0.5) {
                h = r0 / k + d;
                rho0 = k * h;
            } else {
                // A frustum of the same slope, extended by d at both ends: r0 = 4, r1 = 3, d = 4
                // give radii 5 to 2 over a height of 12, passing 4 at the surface and 3 at depth
                // d.
                h = 3 * d;
                rho0 = 2 * r0 - r1;
                rho1 = 2 * r1 - r0;
            }
            nkgeo::d3::BuilderFrame frame;
            if (place.side == side) {
                frame.origin = { cx, cy, d };
                frame.xAxis = { -1, 0, 0 };
            } else {
                frame.origin = { cx, cy, -(d + t) };
            }
            nkgeo::d3::BodyBuilder cone = nkgeo::d3::BodyBuilder::cone(h, rho0, rho1, frame);
            nkgeo::d3::BodyBuilder::merge(2, body, cone);
        }
    }
    return nkgeo::d3::BodyBuilder::toBrep(body);
}

} // namespace bendgraph
} // namespace nkcad
