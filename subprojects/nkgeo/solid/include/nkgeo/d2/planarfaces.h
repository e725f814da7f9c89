#pragma once
// An area's faces read from the kit once, for the measures and cuts on the
// left of lines that are made many times on one area.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/segment.h>

#include <vector>

namespace nkgeo::d2 {

class PlanarFaces {
public:
    struct Loop {
        // The loop's edges as lines and circular arcs of z = 0; an edge of
        // another kind followed within 1e-5 by lines, or by the chords of a
        // reading that follows curves.
        std::vector<Segment> segments;
        // The segments are the loop's edges: every edge is a line or circular
        // arc of z = 0, or a curve that a reading that follows curves could
        // follow by its chords.
        bool exact = true;
    };
    struct Face {
        bool hasSurface = false;
        // Outer loop first, as seen from +z.
        std::vector<Loop> loops;
    };

    // The area must outlive the reading and stay unchanged.
    explicit PlanarFaces(const Area& area);
    // A reading that follows curves: an edge that is neither a line nor a
    // circular arc, where the kit can follow it so, is taken as chords within
    // `chordDeviation` of it (kit::chordsWithin), and its loop counts as exact.
    // For where a region lies, not for its edges. 0 reads as above.
    PlanarFaces(const Area& area, double chordDeviation);

    const Area& area() const { return *m_area; }
    // False for an area without region or body: it has no faces.
    bool hasBody() const { return m_hasBody; }
    const std::vector<Face>& faces() const { return m_faces; }
    // The tolerance the edges were read with: the area's, at least 1e-7.
    double tolerance() const { return m_tolerance; }

private:
    const Area* m_area;
    bool m_hasBody = false;
    std::vector<Face> m_faces;
    double m_tolerance = 0.0;
};

} // namespace nkgeo::d2
