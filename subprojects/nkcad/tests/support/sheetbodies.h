#pragma once
// Bodies for the sheet tests: plates, bent profiles and trays made by the
// geometry kit, and the shared public models read from their STEP files.

#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/point.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheetbodies {

std::shared_ptr<const nkgeo::d3::Brep> brepOf(nkgeo::kit::Body body);

nkgeo::kit::Body plate(double length, double width, double thickness);
// A profile swept along +z by `width`: flanges of the given straight lengths
// joined by bends of the given angles (degrees, positive turning toward the
// material side) with inner radius r, or radii[k] for bend k when given.
// lengths.size() == angles.size() + 1.
nkgeo::kit::Body profile(double thickness, double radius, double width, const std::vector<double>& lengths,
    const std::vector<double>& angles, const std::vector<double>& radii = {});
// Through holes of the given radius along z at the points (x, y).
nkgeo::kit::Body withHoles(
    nkgeo::kit::Body body, const std::vector<nkgeo::Point2d>& centres, double radius, double zMin, double zMax);
// A plate with `holes` through holes in a row of rows, each a prism of a
// regular polygon with `sides` faces: 6 + holes * sides faces.
nkgeo::kit::Body perforatedPlate(double thickness, int holes, int sides);
// A tray: a base of length x width, four flanges of height h bent up by 90
// degrees with inner radius r, and square corner reliefs.
nkgeo::kit::Body tray(double length, double width, double height, double thickness, double radius);
// 21 flanges 30 long (t 2, r 2, width 100) joined by 20 bends of alternately
// `angle` and -`angle` degrees; with `holes`, five holes of radius 3 through
// each of the first 20 flanges. Null when the kit fails to cut a hole.
std::shared_ptr<const nkgeo::d3::Brep> corrugated(double angle, bool holes);
// The body moved into the frame at origin with the given axes.
nkgeo::kit::Body placed(
    nkgeo::kit::Body body, const nkgeo::Point3d& origin, const nkgeo::Vector3d& xAxis, const nkgeo::Vector3d& yAxis);

// The body as a STEP file of one part, as the program writes it.
std::string stepText(const nkgeo::kit::Body& body);
// The same file with the faces of its shell listed in other orders: as
// written, reversed, and each face moved to the front in turn. A body read
// from each has the same faces, numbered in that order.
std::vector<std::string> faceOrders(const std::string& stepText);
// Every body of a STEP text, once each, in the order of the file's tree (each
// node before its children); empty when it has none.
std::vector<std::shared_ptr<const nkgeo::d3::Brep>> stepBreps(const std::string& text);

// The fixture models: the checkout's folder "fixtures", or KELO_FIXTURES.
std::filesystem::path fixturesRoot();
// The first body of a fixture's STEP file; null when the file is absent.
std::shared_ptr<const nkgeo::d3::Brep> fixtureBrep(const std::string& relative);
// Every body of the file, once each, in the order of the file's tree (each
// node before its children); empty when the file is absent.
std::vector<std::shared_ptr<const nkgeo::d3::Brep>> fixtureBreps(const std::string& relative);

} // namespace sheetbodies
