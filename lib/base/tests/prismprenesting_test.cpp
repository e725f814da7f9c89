// Prisms nested on their profiles before the 3D packing: the axis they stand
// along, the stacks they form, and containers checked from the placed bodies'
// own profiles with Boost.Geometry (stacked prisms interlock, so their boxes
// may overlap where their bodies do not).
#include <kelo/base/cam/nest3/nest3.h>
#include <kelo/base/cam/nest3/prismprenesting.h>
#include <kelo/base/cam/sheetpartlimit.h>
#include <kelo/base/cam/sumcrossinglimit.h>
#include <kelo/testing/isolatedenvironment.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3tod2/outline.h>

#include <QCoreApplication>
#include <QSettings>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kelo::cam::nest3;
namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;

nkgeo::d2::Polygon outline(const std::vector<nkgeo::Point2d>& points)
{
    nkgeo::d2::Path path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        path.emplace_back(points[i], points[(i + 1) % points.size()]);
    }
    return nkgeo::d2::Polygon(path);
}

// An L of legs `leg` long and `width` wide in the xy plane.
std::vector<nkgeo::Point2d> lProfile(double leg, double width)
{
    return { { 0, 0 }, { leg, 0 }, { leg, width }, { width, width }, { width, leg }, { 0, leg } };
}

std::vector<nkgeo::Point2d> rectangleProfile(double a, double b)
{
    return { { 0, 0 }, { a, 0 }, { a, b }, { 0, b } };
}

// The profile extruded by `height` along z, seen along z as the packaging
// step sees a prism.
InputPart prism(const std::vector<nkgeo::Point2d>& profile, double height, std::int32_t multiplicity, double mass)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = outline(profile);
    auto builder = nkgeo::d3::BodyBuilder::sheet(iop, height, nkgeo::d3::BuilderFrame {});
    auto node = nkgeo::d3::Assembly::create();
    node->setBrep(nkgeo::d3::BodyBuilder::toBrep(builder));
    InputPart part;
    part.assembly = node;
    part.multiplicity = multiplicity;
    part.mass = mass;
    nkgeo::d3::Camera3 camera;
    camera.eye = { 0, 0, 2 * height };
    camera.center = { 0, 0, 0 };
    camera.up = { 0, 1, 0 };
    part.prismBodyCamera = camera;
    part.prismBodyShadow = nkgeo::d3tod2::projectOutline(node, camera);
    return part;
}

InputBin binOf(double x, double y, double z, double maxWeight)
{
    InputBin bin;
    bin.box.lower = { 0., 0., 0. };
    bin.box.upper = { x, y, z };
    bin.maxWeight = maxWeight;
    return bin;
}

// One placed copy of a prism: its profile corners and its axis in the
// container, from the copy's own placement and the profile it was built from.
struct PlacedPrism {
    std::vector<nkgeo::Vector3d> corners;
    nkgeo::Vector3d axis;
    nkgeo::Box3d box;
};

PlacedPrism placed(const nkgeo::d3::Assembly& child, const std::vector<nkgeo::Point2d>& profile)
{
    PlacedPrism p;
    const auto& cs = child.coordinateSystem;
    for (const auto& q : profile) {
        p.corners.push_back(cs.rotationMatrix * nkgeo::Vector3d { q[0], q[1], 0. } + cs.origin);
    }
    p.axis = cs.rotationMatrix * nkgeo::Vector3d { 0., 0., 1. };
    p.box = nkgeo::d3::worldBoundingBox(child);
    return p;
}

double dot(const nkgeo::Vector3d& a, const nkgeo::Vector3d& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Every copy inside its container and within the weight; two copies whose
// boxes overlap are prisms along one axis whose profiles do not.
void expectValid(const std::vector<ResultBox>& result, const InputBin& bin, std::size_t copies, double mass,
    const std::vector<nkgeo::Point2d>& profile)
{
    constexpr double tolerance = 1e-6;
    std::size_t count = 0;
    for (std::size_t r = 0; r < result.size(); ++r) {
        SCOPED_TRACE(r);
        const auto& children = result[r].assembly->subAssemblies;
        count += children.size();
        EXPECT_NEAR(result[r].weight, mass * static_cast<double>(children.size()), 1e-9);
        EXPECT_LE(result[r].weight, bin.maxWeight);
        std::vector<PlacedPrism> prisms;
        for (const auto& child : children) {
            prisms.push_back(placed(*child, profile));
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_GE(prisms.back().box.lower[k], bin.box.lower[k] - tolerance);
                EXPECT_LE(prisms.back().box.upper[k], bin.box.upper[k] + tolerance);
            }
        }
        for (std::size_t i = 0; i < prisms.size(); ++i) {
            for (std::size_t j = i + 1; j < prisms.size(); ++j) {
                const auto& a = prisms[i];
                const auto& b = prisms[j];
                bool apart = false;
                for (std::size_t k = 0; k < 3; ++k) {
                    apart = apart || a.box.upper[k] <= b.box.lower[k] + tolerance
                        || b.box.upper[k] <= a.box.lower[k] + tolerance;
                }
                if (apart) {
                    continue;
                }
                ASSERT_NEAR(std::abs(dot(a.axis, b.axis)), 1., 1e-9) << i << " and " << j << " cross";
                // Two directions across the common axis.
                const nkgeo::Vector3d u = a.corners[1] - a.corners[0];
                const nkgeo::Vector3d v { a.axis[1] * u[2] - a.axis[2] * u[1], a.axis[2] * u[0] - a.axis[0] * u[2],
                    a.axis[0] * u[1] - a.axis[1] * u[0] };
                const auto flat = [&](const PlacedPrism& p) {
                    BgPolygon polygon;
                    for (const auto& c : p.corners) {
                        polygon.outer().emplace_back(dot(c, u), dot(c, v));
                    }
                    bg::correct(polygon);
                    return polygon;
                };
                std::vector<BgPolygon> common;
                bg::intersection(flat(a), flat(b), common);
                double area = 0.;
                for (const auto& c : common) {
                    area += bg::area(c);
                }
                EXPECT_LT(area, 1e-6 * bg::area(flat(a))) << i << " and " << j << " overlap";
            }
        }
    }
    EXPECT_EQ(count, copies);
}

// The axis a prism stands along: the bin's z when it is shorter than z, else
// y, else x; a prism as tall as an extent does not stand along it. Two 60 x 60
// profiles share a 100 x 200 rectangle, take one 100 x 110 each, and fit no
// 100 x 50 one.
TEST(PrismPreNesting, TheTallestPrismChoosesTheAxis)
{
    struct Case {
        double height;
        double x, y, z;
        bool standing;
        std::size_t perNesting; // the most copies in one layout; 0: none placed
    };
    const Case cases[] = {
        { 49.9, 100, 200, 50, true, 2 },
        { 50., 100, 200, 50, true, 0 },
        { 150., 100, 200, 110, true, 1 },
        { 30., 30, 30, 30, false, 0 },
        { 30., 30, 30, 31, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        PrismProfile low { outline(rectangleProfile(10, 10)), 1., 0, 1. };
        PrismProfile profile { outline(rectangleProfile(60, 60)), c.height, 2, 1. };
        const auto nestings = nestPrismProfiles(binOf(c.x, c.y, c.z, 100), { low, profile }, 0);
        ASSERT_EQ(nestings.has_value(), c.standing);
        if (!nestings) {
            continue;
        }
        std::size_t placed = 0;
        std::size_t most = 0;
        for (const auto& n : *nestings) {
            placed += n.placements.size() * static_cast<std::size_t>(n.count);
            most = std::max(most, n.placements.size());
            for (const auto& p : n.placements) {
                EXPECT_EQ(p.profileIndex, 1);
            }
        }
        EXPECT_EQ(most, c.perNesting);
        EXPECT_EQ(placed, c.perNesting > 0 ? 2u : 0u);
    }
}

// Each stack holds upright copies, every one on z = 0, never mirrored; the
// prism counted in the stack is the one of the input list, whatever stands
// before it.
TEST(PrismPreNesting, StacksStandEveryCopyUprightOnTheFloor)
{
    InputPart plain;
    plain.assembly = nkgeo::d3::Assembly::create();
    plain.multiplicity = 1;
    auto tall = prism(rectangleProfile(20, 30), 80, 5, 2.);
    // Seen from below and turned: the frame must still stand it on z = 0.
    tall.prismBodyCamera->eye = { 0, 0, -50 };
    tall.prismBodyCamera->up = { 1, 0, 0 };
    tall.prismBodyShadow = nkgeo::d3tod2::projectOutline(tall.assembly, *tall.prismBodyCamera);
    const auto stacks = preNestPrisms({ plain, tall }, binOf(300, 200, 100, 100), 0);
    ASSERT_FALSE(stacks.empty());
    std::size_t copies = 0;
    for (const auto& stack : stacks) {
        EXPECT_EQ(stack.placements.size(), stack.assembly->subAssemblies.size());
        EXPECT_NEAR(stack.mass, 2. * static_cast<double>(stack.placements.size()), 1e-12);
        copies += stack.placements.size() * static_cast<std::size_t>(stack.count);
        for (std::size_t i = 0; i < stack.placements.size(); ++i) {
            EXPECT_EQ(stack.placements[i].partIndex, 1);
            const auto& child = *stack.assembly->subAssemblies[i];
            EXPECT_EQ(child.coordinateSystem, stack.placements[i].coordinateSystem);
            const auto box = nkgeo::d3::worldBoundingBox(child);
            EXPECT_NEAR(box.lower[2], 0., 1e-9);
            EXPECT_NEAR(box.upper[2], 80., 1e-6);
            const auto& m = child.coordinateSystem.rotationMatrix;
            const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1))
                - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) + m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
            EXPECT_NEAR(det, 1., 1e-9);
        }
    }
    EXPECT_EQ(copies, 5u);
}

// A stack is one load of the container: the 2D nesting of the profiles puts
// no more mass on a stack than the bin takes, and the copies it leaves go
// onto further stacks.
TEST(PrismPreNesting, NoStackIsHeavierThanTheBinTakes)
{
    struct Case {
        double maxWeight;
        std::size_t mostPerStack;
    };
    const Case cases[] = { { 25., 2 }, { 30., 3 }, { 9.5, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxWeight);
        const auto bin = binOf(300, 200, 100, c.maxWeight);
        const auto stacks = preNestPrisms({ prism(rectangleProfile(20, 30), 80, 6, 10.) }, bin, 0);
        std::size_t copies = 0;
        std::size_t most = 0;
        for (const auto& stack : stacks) {
            EXPECT_LE(stack.mass, bin.maxWeight);
            EXPECT_NEAR(stack.mass, 10. * static_cast<double>(stack.placements.size()), 1e-9);
            copies += stack.placements.size() * static_cast<std::size_t>(stack.count);
            most = std::max(most, stack.placements.size());
        }
        EXPECT_EQ(most, c.mostPerStack);
        EXPECT_EQ(copies, c.mostPerStack > 0 ? 6u : 0u);
    }
}

// L profiles interlock in 2D where their boxes cannot: four L prisms of
// 80 x 80 x 50 take a container each when packed as boxes into 100 x 100 x 60,
// fewer as stacks; the packing keeps the stacks, and every copy is placed.
TEST(PrismPreNesting, InterlockingProfilesNeedFewerContainersAsStacks)
{
    const auto profile = lProfile(80, 10);
    const std::vector<InputPart> parts { prism(profile, 50, 4, 1.5) };
    const auto bin = binOf(100, 100, 60, 100);
    const auto plain = packParts(parts, bin, 0);
    EXPECT_EQ(plain.size(), 4u);
    const auto result = nest(parts, bin, 0);
    EXPECT_LT(result.size(), plain.size());
    expectValid(result, bin, 4, 1.5, profile);
}

// Input that makes no prism: no camera, an empty or a non-finite outline, a
// bin without room; the parts are packed as they are.
TEST(PrismPreNesting, PartsThatAreNoUsablePrismsArePackedAsBoxes)
{
    const auto profile = rectangleProfile(20, 30);
    auto noCamera = prism(profile, 50, 2, 1.);
    noCamera.prismBodyCamera.reset();
    auto empty = prism(profile, 50, 2, 1.);
    empty.prismBodyShadow = nkgeo::d2::Polygon();
    auto infinite = prism(profile, 50, 2, 1.);
    infinite.prismBodyShadow = outline({ { 0, 0 }, { std::numeric_limits<double>::infinity(), 0 }, { 1, 1 } });
    EXPECT_TRUE(collectPrismParts({ noCamera, empty, infinite }).empty());
    const auto bin = binOf(100, 100, 60, 100);
    expectValid(nest({ noCamera, empty, infinite }, bin, 0), bin, 6, 1., profile);
}

// Bad input with prisms is refused as it is without them, never nested.
TEST(PrismPreNesting, BadInputIsAnErrorWithPrismsToo)
{
    const auto good = prism(rectangleProfile(20, 30), 50, 2, 1.);
    auto negative = good;
    negative.multiplicity = -1;
    auto heavy = good;
    heavy.mass = std::numeric_limits<double>::quiet_NaN();
    const auto bin = binOf(100, 100, 60, 100);
    auto nanBin = bin;
    nanBin.maxWeight = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(nest({ good, negative }, bin, 0), NKexception);
    EXPECT_THROW(nest({ heavy, good }, bin, 0), NKexception);
    EXPECT_THROW(nest({ good }, bin, -1), NKexception);
    EXPECT_THROW(nest({ good }, nanBin, 0), NKexception);
    // Too large for the container, as a box and on its profile.
    EXPECT_THROW(nest({ prism(rectangleProfile(20, 30), 150, 1, 1.) }, bin, 0), NKexception);
}

// Profiles the nesting engine refuses, beyond the program's limit on the
// crossings of a sum or on the copies one sheet may hold, make no stacks: the
// prisms are packed one by one, as when no nesting is found, and the packing
// answers as it does without prisms.
TEST(PrismPreNesting, ProfilesTheEngineRefusesArePackedAsBoxes)
{
    const kelo::testing::IsolatedEnvironment environment;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    // A star of 12 spikes: its sums with itself cross themselves.
    std::vector<nkgeo::Point2d> star;
    for (int k = 0; k < 24; ++k) {
        const double radius = k % 2 == 0 ? 30. : 12.;
        const double angle = k * M_PI / 12;
        star.push_back({ 30. + radius * std::cos(angle), 30. + radius * std::sin(angle) });
    }
    struct Case {
        const char* setting;
        std::vector<nkgeo::Point2d> profile;
        std::int32_t copies;
    };
    const Case cases[] = {
        { kelo::cam::maxSheetPartsSettingKey, rectangleProfile(20, 30), 6 },
        { kelo::cam::maxSumCrossingsSettingKey, star, 2 },
    };
    const auto bin = binOf(200, 200, 60, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const std::vector<InputPart> parts { prism(c.profile, 50, c.copies, 1.) };
        settings.remove(c.setting);
        settings.sync();
        EXPECT_FALSE(preNestPrisms(parts, bin, 0).empty());
        settings.setValue(c.setting, 1);
        settings.sync();
        std::vector<PrismStack> stacks;
        EXPECT_NO_THROW(stacks = preNestPrisms(parts, bin, 0));
        EXPECT_TRUE(stacks.empty());
        std::vector<ResultBox> packed;
        EXPECT_NO_THROW(packed = nest(parts, bin, 0));
        expectValid(packed, bin, static_cast<std::size_t>(c.copies), 1., c.profile);
        settings.remove(c.setting);
        settings.sync();
    }
}

} // namespace

namespace {

// How deep the corners of one placed profile reach into another: the largest
// distance from the other's boundary of a corner strictly inside it.
double cornerDepth(const BgPolygon& a, const BgPolygon& b)
{
    double depth = 0.;
    for (const BgPoint& p : a.outer()) {
        if (bg::within(p, b)) {
            depth
                = std::max(depth, bg::distance(p, bg::model::linestring<BgPoint>(b.outer().begin(), b.outer().end())));
        }
    }
    return depth;
}

BgPolygon placedProfile(const std::vector<nkgeo::Point2d>& profile, const nkgeo::CoordinateSystem2d& placement)
{
    BgPolygon polygon;
    for (const auto& p : profile) {
        const auto q = nkgeo::apply(placement, p);
        polygon.outer().emplace_back(q.x(), q.y());
    }
    bg::correct(polygon);
    return polygon;
}

} // namespace

// Profiles are nested side by side with no distance: they touch and never
// overlap, no corner of a triangle, acute, obtuse, right-angled or
// needle-sharp, sitting inside its neighbour. The containers are small, so
// that a grid unit of the nesting is a few micrometres.
TEST(PrismPreNesting, TriangularProfilesTouchAndNeverOverlap)
{
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> unit(0., 1.);
    std::string errors;
    for (int layout = 0; layout < 120; ++layout) {
        const double side = layout % 2 == 0 ? 50. : 30.;
        std::vector<std::vector<nkgeo::Point2d>> triangles;
        std::vector<PrismProfile> profiles;
        for (int kind = 0; kind < 4; ++kind) {
            const double a = side / 4 * (0.4 + 0.6 * unit(random));
            nkgeo::Point2d apex;
            switch ((kind + layout) % 4) {
            case 0: // acute
                apex = { a * (0.35 + 0.3 * unit(random)), a * (0.6 + 0.5 * unit(random)) };
                break;
            case 1: // obtuse
                apex = { a * (1.05 + 0.5 * unit(random)), a * (0.05 + 0.2 * unit(random)) };
                break;
            case 2: // right-angled
                apex = { 0., a * (0.2 + 0.8 * unit(random)) };
                break;
            default: // needle
                apex = { a * unit(random), a * (0.02 + 0.05 * unit(random)) };
                break;
            }
            // Turned by a random angle: edges at every slant.
            const double turn = 2 * M_PI * unit(random);
            std::vector<nkgeo::Point2d> triangle;
            for (const nkgeo::Point2d& p : { nkgeo::Point2d { 0., 0. }, nkgeo::Point2d { a, 0. }, apex }) {
                triangle.emplace_back(std::cos(turn) * p[0] - std::sin(turn) * p[1] + side / 2,
                    std::sin(turn) * p[0] + std::cos(turn) * p[1] + side / 2);
            }
            triangles.push_back(triangle);
            profiles.push_back({ outline(triangle), 5., 6, 1. });
        }
        const auto nestings = nestProfiles({ 0., 0. }, { side, side }, profiles, 100., 0);
        std::size_t copies = 0;
        for (const auto& nesting : nestings) {
            copies += nesting.placements.size() * static_cast<std::size_t>(nesting.count);
            std::vector<BgPolygon> placed;
            for (const auto& p : nesting.placements) {
                placed.push_back(placedProfile(triangles[static_cast<std::size_t>(p.profileIndex)], p.placement));
            }
            for (std::size_t i = 0; i < placed.size(); ++i) {
                for (std::size_t j = 0; j < placed.size(); ++j) {
                    const double depth = i == j ? 0. : cornerDepth(placed[i], placed[j]);
                    if (depth > 1e-9) {
                        errors += "layout " + std::to_string(layout) + ": a corner of " + std::to_string(i) + " lies "
                            + std::to_string(depth * 1000) + " um inside " + std::to_string(j) + "\n";
                    }
                }
            }
        }
        EXPECT_EQ(copies, 24u) << "layout " << layout;
    }
    EXPECT_EQ(errors, "");
}
