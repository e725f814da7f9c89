/*
 * Divides the face uses of a sheet into upper, lower, upper bend, lower bend and side faces. Each
 * vertex and edge of the upper graph is matched with its opposite in the lower graph, and faces
 * adjacent to both partners are the candidates for side faces. Each class comes back sorted and
 * without duplicates.
 */
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;
using FaceUses = nkstd::vector<FaceUseDescriptor>;

namespace {

void sortUnique(FaceUses& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

FaceUses intersection(const FaceUses& a, const FaceUses& b)
{
    FaceUses result;
    // set_intersection needs both inputs sorted, which adjacentFaceUseSet provides.
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

void append(FaceUses& to, const FaceUses& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

bool perpendicularTo(const Brep& brep, FaceUseDescriptor x, const Vector3d& n)
{
    const auto face = Brep::faceOf(x);
    if (nkgeo::d3::isPlanar(brep, face)) {
        // One normal is enough for a planar face. The negated test lets NaN pass as perpendicular,
        // just as the comparison in the loop below does.
        return !(std::abs(dot(nkgeo::d3::faceNormal(brep, face, 0.5, 0.5), n)) > 0.0001);
    }
    // A curved face is judged by five samples, near its corners and in the middle, so a deviation
    // between them goes unnoticed.
    constexpr double samples[][2] = { { 0.1, 0.1 }, { 0.9, 0.1 }, { 0.1, 0.9 }, { 0.9, 0.9 }, { 0.5, 0.5 } };
    for (const auto& s : samples) {
        if (std::abs(dot(nkgeo::d3::faceNormal(brep, x, s[0], s[1]), n)) > 0.0001) {
            return false;
        }
    }
    return true;
}

} // namespace

FaceUses adjacentFaceUseSet(const FaceUses& faceUses, const Brep& brep)
{
    FaceUses all;
    for (const FaceUseDescriptor u : faceUses) {
        append(all, brep.adjacentFaceUses(u));
    }
    sortUnique(all);
    return all;
}

SheetFaceUseClasses classifySheetFaceUses(const Sheet& sheet)
{
    SheetFaceUseClasses classes;
    if (!sheet.brep) {
        return classes;
    }
    const Brep& brep = *sheet.brep;
    const auto& upper = sheet.surfaceGraph;
    const auto& lower = sheet.lowerSurfaceGraph;
    for (nkgraph::Vertex v = 0; v < upper.numVertices(); ++v) {
        const FaceUses& a = upper[v].upwardFaces;
        append(classes.upperFaces, a);
        const auto w = oppositeVertex(sheet, v);
        // Without an opposite, the upper faces stay listed, but the vertex adds no lower or side
        // faces.
        if (!w) {
            continue;
        }
        const FaceUses& b = vertexFaceUses(lower, *w);
        append(classes.lowerFaces, b);
        if (a.empty() || b.empty()) {
            continue;
        }
        FaceUses c = intersection(adjacentFaceUseSet(a, brep), adjacentFaceUseSet(b, brep));
        // The first face's normal stands for the whole vertex.
        const Vector3d n = nkgeo::d3::faceNormal(brep, a.front(), 0.5, 0.5);
        // A face that touches both sides but leans against the normal does not count as a side
        // face.
        std::erase_if(c, [&](FaceUseDescriptor x) { return !perpendicularTo(brep, x, n); });
        append(classes.sideFaces, c);
    }
    for (const nkgraph::Edge e : upper.edges()) {
        const FaceUses& mine = upper[e].upwardFaces;
        append(classes.upperBendFaces, mine);
        const auto m = oppositeEdge(sheet, e);
        if (!m) {
            continue;
        }
        const FaceUses& theirs = edgeBlock(lower, *m).upwardFaces;
        append(classes.lowerBendFaces, theirs);
        if (!mine.empty() && !theirs.empty()) {
            // The perpendicular filter is not applied here, as the normal changes along a bend.
            append(classes.sideFaces, intersection(adjacentFaceUseSet(mine, brep), adjacentFaceUseSet(theirs, brep)));
        }
    }
    sortUnique(classes.upperFaces);
    sortUnique(classes.lowerFaces);
    sortUnique(classes.upperBendFaces);
    sortUnique(classes.lowerBendFaces);
    sortUnique(classes.sideFaces);
    return classes;
}

FaceUses classifiedSheetFaceUses(const Sheet& sheet)
{
    const auto classes = classifySheetFaceUses(sheet);
    FaceUses all;
    append(all, classes.upperFaces);
    append(all, classes.lowerFaces);
    append(all, classes.upperBendFaces);
    append(all, classes.lowerBendFaces);
    append(all, classes.sideFaces);
    // A use found in two classes stays in the list twice; Part::faceUses removes such repeats when
    // it joins the elements.
    std::sort(all.begin(), all.end());
    return all;
}

SheetFaceUseClasses Sheet::faceSets() const
{
    return classifySheetFaceUses(*this);
}

SheetFaceUseClasses Sheet::faceClasses() const
{
    return classifySheetFaceUses(*this);
}

} // namespace nkcad
