#pragma once
// The owner of a kit body while solids are built from flat data: swept areas,
// boxes and truncated cones placed by frames, combined by Boolean merges and
// finally turned into a Brep.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <memory>

namespace nkgeo::d2 {
class Area;
} // namespace nkgeo::d2

namespace nkgeo::d3 {

class Brep;

// An origin followed by the first and second axis; the third is their cross product.
struct BuilderFrame {
    Point3d origin;
    Vector3d xAxis { 1, 0, 0 };
    Vector3d yAxis { 0, 1, 0 };
};

class BodyBuilder {
public:
    BodyBuilder();
    BodyBuilder(BodyBuilder&&) noexcept = default;
    BodyBuilder& operator=(BodyBuilder&&) noexcept = default;
    BodyBuilder(const BodyBuilder&) = delete;
    BodyBuilder& operator=(const BodyBuilder&) = delete;

    static BodyBuilder box(double a, double b, double c, const BuilderFrame& frame);
    static BodyBuilder cylinder(double height, double radius, const BuilderFrame& frame);
    static BodyBuilder cone(double height, double baseRadius, double topRadius, const BuilderFrame& frame);
    static BodyBuilder sheet(const d2::Area& area, double thickness, const BuilderFrame& frame);
    static BodyBuilder sheet(const d2::Area& area, const Vector3d& vector, const BuilderFrame& frame);
    static BodyBuilder sheet(const d2::InnerOuterPolygon& polygon, double thickness, const BuilderFrame& frame);
    static BodyBuilder sheet(const d2::InnerOuterPolygon& polygon, const Vector3d& vector, const BuilderFrame& frame);

    // Each adds a shape to the body. Failures leave the body empty and log an error.
    void addSweptArea(const d2::Area& area, const Vector3d& vector);
    void addSweptArea(const d2::Area& area, double thickness);
    void addSweptArea(const d2::InnerOuterPolygon& polygon, double thickness);
    void addSweptArea(const d2::InnerOuterPolygon& polygon, const Vector3d& vector);
    void addBox(double a, double b, double c, const BuilderFrame& frame);
    void addCone(double height, double baseRadius, double topRadius, const BuilderFrame& frame);
    void addCone(double height, double radius, const BuilderFrame& frame);

    // Merges the tool into the target by the kit operation of the index (0 to
    // 7: codes 1 2 3 4 0 6 4 2; index 2 subtracts the tool from the target);
    // other indices throw NKexception. The tool keeps its body. A failing merge
    // empties the target and logs an error.
    static void merge(int index, BodyBuilder& target, BodyBuilder& tool);
    // The kit merge code of an index 0 to 7; NKexception for any other.
    static int mergeCode(int index);
    // Leaves the builder empty.
    static std::shared_ptr<Brep> toBrep(BodyBuilder& builder);

    const kit::Body& body() const { return *m_body; }

private:
    void add(kit::Body shape, const char* what);
    void placeAll(const BuilderFrame& frame);
    std::unique_ptr<kit::Body> m_body;
};

} // namespace nkgeo::d3
