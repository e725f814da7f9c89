#pragma once
// Bodies made directly by the kit: planar faces and the solids that tests and
// the body builder start from.

#include <nkgeo/kit/body.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <vector>

namespace nkgeo::kit {

// Adds a rectangular face with lower-left corner `origin` in the plane z = 0.
bool addRectangleFace(Body& body, const Point2d& origin, double width, double height);
// Adds a disc face in the plane z = 0.
bool addDiscFace(Body& body, const Point2d& center, double radius);

// Solids with tolerance 1e-4; an empty body when the kit refuses the input.
Body makeBox(const Point3d& corner, double dx, double dy, double dz);
Body makeCylinder(const Point3d& baseCenter, double radius, double height);
// r0 == r1 gives a cylinder; a height of 0 makes the kit fail (empty body).
Body makeCone(const Point3d& baseCenter, double r0, double r1, double height);
// A sphere: faces with degenerated edges at the poles.
Body makeSphere(const Point3d& center, double radius);
// Sweeps the faces of a body along (0, 0, height).
Body makePrism(const Body& faces, double height);
// Sweeps a copy of the faces of a body along the direction by the length.
Body makePrism(const Body& faces, const Vector3d& direction, double length);
// An open sheet bent once: a flat strip of width w, a quarter cylinder of inner
// radius r and a second strip, all of thickness 0 (one shell, free edges).
Body makeBentSheet(double width, double length, double radius);
// One body holding the shapes of all given bodies (tolerance: the largest).
Body makeCompound(const std::vector<Body>& bodies);
// Three faces meeting at one edge: an edge with six uses.
Body makeNonManifoldFan();

} // namespace nkgeo::kit
