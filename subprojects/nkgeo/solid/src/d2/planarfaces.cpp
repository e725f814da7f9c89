/*
 * Reads an area's faces into loops of planar segments, seen along z, for the measuring and cutting
 * code. Each edge is tried first as exact lines and arcs, then as chords within the caller's
 * deviation if one is given, and last as plain chords, which mark the loop as not exact.
 */
#include "d2/arealoops.h"

#include <nkgeo/d2/planarfaces.h>
#include <nkgeo/kit/edgechords.h>
#include <nkgeo/kit/indexedbody.h>

#include <algorithm>
#include <limits>

namespace nkgeo::d2 {
namespace {

constexpr double chordTolerance = 1e-5;
// Past this many chords for one edge, the edge is followed as by the plain reading.
constexpr std::size_t maxChordsPerEdge = 4096;

} // namespace

PlanarFaces::PlanarFaces(const Area& area)
    : PlanarFaces(area, 0.0)
{
}

PlanarFaces::PlanarFaces(const Area& area, double chordDeviation)
    : m_area(&area)
{
    const kit::Body* body = area.body();
    if (body == nullptr) {
        return;
    }
    m_hasBody = true;
    m_tolerance = std::max(area.tolerance(), 1e-7);
    const kit::IndexedBody indexed(*body);
    const auto& topology = indexed.topology();
    const auto all = detail::loopsAboutZ(indexed);
    m_faces.reserve(all.size());
    // The loops and the topology's faces are matched by index, so both must keep the same order.
    for (std::size_t f = 0; f < all.size(); ++f) {
        Face face;
        face.hasSurface = topology.faces[f].hasSurface;
        for (const auto& loop : all[f]) {
            Loop read;
            for (const auto& use : loop.coedges) {
                if (kit::exactPlanarSegments(indexed, use.edge, use.forward, m_tolerance, read.segments)) {
                    continue;
                }
                // Chords accepted here leave the loop marked exact, so cutting code will take them
                // as true edges.
                if (chordDeviation > 0.0
                    && kit::chordsWithin(
                        indexed, use.edge, use.forward, m_tolerance, chordDeviation, maxChordsPerEdge, read.segments)) {
                    continue;
                }
                read.exact = false;
                // A reversed use is walked from 1 to 0, so the chords follow the loop's direction
                // and its signed measure stays right.
                const auto points = kit::discretizeEdge(indexed, use.edge, use.forward ? 0.0 : 1.0,
                    use.forward ? 1.0 : 0.0, chordTolerance, std::numeric_limits<double>::max());
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    read.segments.emplace_back(
                        Point2d(points[i].x(), points[i].y()), Point2d(points[i + 1].x(), points[i + 1].y()));
                }
            }
            face.loops.push_back(std::move(read));
        }
        m_faces.push_back(std::move(face));
    }
}

} // namespace nkgeo::d2
