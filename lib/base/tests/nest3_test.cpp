// Packing of assemblies into containers, checked on the placed copies' world
// boxes alone: inside the container, apart from each other, within the weight.
#include <kelo/base/cam/nest3/nest3.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace kelo::cam::nest3;

std::shared_ptr<nkgeo::d3::Assembly> boxAssembly(double a, double b, double c)
{
    auto builder = nkgeo::d3::BodyBuilder::box(a, b, c, nkgeo::d3::BuilderFrame {});
    auto node = nkgeo::d3::Assembly::create();
    node->setBrep(nkgeo::d3::BodyBuilder::toBrep(builder));
    return node;
}

// A rectangular face without thickness, in the plane z = 0.
std::shared_ptr<nkgeo::d3::Assembly> faceAssembly(double a, double b)
{
    nkgeo::kit::Body body(1e-4);
    EXPECT_TRUE(nkgeo::kit::addRectangleFace(body, nkgeo::Point2d(0, 0), a, b));
    auto node = nkgeo::d3::Assembly::create();
    node->setBrep(nkgeo::d3::Brep::fromKitBody(std::move(body)));
    return node;
}

InputBin binOf(double x, double y, double z, double maxWeight)
{
    InputBin bin;
    bin.box.lower = { 0., 0., 0. };
    bin.box.upper = { x, y, z };
    bin.maxWeight = maxWeight;
    return bin;
}

InputPart part(const std::shared_ptr<nkgeo::d3::Assembly>& assembly, std::int32_t multiplicity, double mass)
{
    InputPart p;
    p.assembly = assembly;
    p.multiplicity = multiplicity;
    p.mass = mass;
    return p;
}

void expectValid(const std::vector<InputPart>& parts, const InputBin& bin, const std::vector<ResultBox>& result)
{
    constexpr double tolerance = 1e-6;
    std::size_t copies = 0;
    for (const auto& p : parts) {
        copies += static_cast<std::size_t>(p.multiplicity);
    }
    std::size_t placed = 0;
    for (std::size_t r = 0; r < result.size(); ++r) {
        ASSERT_TRUE(result[r].assembly);
        const auto& children = result[r].assembly->subAssemblies;
        placed += children.size();
        EXPECT_LE(result[r].weight, bin.maxWeight) << "container " << r;
        std::vector<nkgeo::Box3d> boxes;
        for (const auto& child : children) {
            boxes.push_back(nkgeo::d3::worldBoundingBox(*child));
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_GE(boxes.back().lower[k], bin.box.lower[k] - tolerance) << "container " << r;
                EXPECT_LE(boxes.back().upper[k], bin.box.upper[k] + tolerance) << "container " << r;
            }
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                bool apart = false;
                for (std::size_t k = 0; k < 3; ++k) {
                    apart = apart || boxes[i].upper[k] <= boxes[j].lower[k] + tolerance
                        || boxes[j].upper[k] <= boxes[i].lower[k] + tolerance;
                }
                EXPECT_TRUE(apart) << "copies " << i << " and " << j << " of container " << r << " overlap";
            }
        }
    }
    EXPECT_EQ(placed, copies);
}

TEST(Nest3, PartsArePackedIntoFewContainersAndTurnedToFit)
{
    struct Case {
        const char* what;
        InputBin bin;
        std::vector<InputPart> parts;
        std::size_t containers;
    };
    const Case cases[] = {
        // Its volume leaves 32 bits; nothing overflows.
        { "1300 mm cube", binOf(1300, 1300, 1300, 100), { part(boxAssembly(433, 433, 433), 27, 1) }, 1 },
        { "1300 mm cube, heavy", binOf(1300, 1300, 1300, 100), { part(boxAssembly(433, 433, 433), 27, 10) }, 3 },
        // Longest along longest: 3 x 2 x 2 per pallet.
        { "pallet", binOf(1200, 1000, 2000, 1000), { part(boxAssembly(600, 500, 400), 20, 10) }, 2 },
        // The long part lies along the packaging's longest side.
        { "turned", binOf(400.9, 600, 300.5, 50), { part(boxAssembly(590, 100, 40), 14, 1) }, 1 },
        { "massless into a packaging that carries nothing", binOf(100, 100, 100, 0),
            { part(boxAssembly(50, 50, 50), 9, 0) }, 2 },
        { "weights add up to the limit", binOf(100, 100, 100, 10), { part(boxAssembly(10, 10, 10), 8, 1.25) }, 1 },
        { "weights add up to just over the limit", binOf(100, 100, 100, 1), { part(boxAssembly(10, 10, 10), 10, 0.1) },
            0 },
        { "mixed", binOf(300, 200, 100, 30),
            { part(boxAssembly(150, 100, 50), 5, 3), part(boxAssembly(20, 30, 40), 30, 0.5),
                part(boxAssembly(290, 10, 10), 3, 2) },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = nest(c.parts, c.bin, 0);
        ASSERT_FALSE(result.empty());
        if (c.containers > 0) {
            EXPECT_EQ(result.size(), c.containers);
        }
        expectValid(c.parts, c.bin, result);
    }
}

TEST(Nest3, BadInputIsAnErrorNotAPacking)
{
    const auto cube = boxAssembly(10, 10, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        InputBin bin;
        std::vector<InputPart> parts;
    };
    const Case cases[] = {
        { "negative multiplicity", binOf(100, 100, 100, 10), { part(cube, -1, 1) } },
        { "NaN mass", binOf(100, 100, 100, 10), { part(cube, 1, nan) } },
        { "negative mass", binOf(100, 100, 100, 10), { part(cube, 1, -1) } },
        { "NaN maximum weight", binOf(100, 100, 100, nan), { part(cube, 1, 1) } },
        { "NaN side", binOf(nan, 100, 100, 10), { part(cube, 1, 1) } },
        { "heavier than a packaging that carries nothing", binOf(100, 100, 100, 0), { part(cube, 1, 1) } },
        { "heavier than the limit", binOf(100, 100, 100, -5), { part(cube, 1, 0) } },
        { "2000 mm side", binOf(1300, 1300, 1300, 10), { part(boxAssembly(2000, 10, 10), 1, 1) } },
        { "packaging of side 0", binOf(0, 100, 100, 10), { part(cube, 1, 1) } },
        { "too many copies", binOf(100, 100, 100, 0), { part(cube, 16385, 0) } },
        // Copies without a box cannot be placed, and are not left out either.
        { "a part without a body", binOf(100, 100, 100, 10),
            { part(cube, 1, 1), part(nkgeo::d3::Assembly::create(), 2, 1) } },
        { "a part without an assembly", binOf(100, 100, 100, 10), { part(nullptr, 1, 1), part(cube, 1, 1) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(nest(c.parts, c.bin, 0), NKexception);
    }
    EXPECT_THROW(nest({ part(cube, 1, 1) }, binOf(100, 100, 100, 10), -1), NKexception);
    EXPECT_TRUE(nest({}, binOf(100, 100, 100, 10), 0).empty());
    EXPECT_TRUE(nest({ part(cube, 0, 1) }, binOf(100, 100, 100, 10), 0).empty());
}

// A copy goes into the part's canonical frame (longest extent along x, next
// along y), onto its place in the packing bin, and back through the
// packaging's canonical frame. The packaging (0, 0, 0)-(400, 600, 300) orders
// its axes y, x, -z: the part's 590 mm lie along y, its 100 mm along x, and
// its 40 mm go down from the top of the reversed z axis.
TEST(Nest3, CopiesGoBackThroughTheCanonicalFrameOfThePackaging)
{
    const auto result = nest({ part(boxAssembly(590, 100, 40), 1, 1) }, binOf(400.9, 600, 300.5, 50), 0);
    ASSERT_EQ(result.size(), 1U);
    ASSERT_EQ(result[0].assembly->subAssemblies.size(), 1U);
    const auto& copy = *result[0].assembly->subAssemblies[0];
    const double expected[3][3] = { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 } };
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < 3; ++col) {
            EXPECT_NEAR(copy.coordinateSystem.rotationMatrix(row, col), expected[row][col], 1e-12) << row << col;
        }
    }
    const nkgeo::Box3d box = nkgeo::d3::worldBoundingBox(copy);
    const double lower[3] = { 0, 0, 260 };
    const double upper[3] = { 100, 590, 300 };
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.lower[k], lower[k], 1e-6) << k;
        EXPECT_NEAR(box.upper[k], upper[k], 1e-6) << k;
    }
}

// A part without thickness has size 0 along its flat axis, which the packer
// refuses: the packing fails rather than giving the face a millimetre of room.
TEST(Nest3, AFlatPartIsNoBoxToPack)
{
    const auto face = faceAssembly(20, 10);
    const nkgeo::Box3d box = nkgeo::d3::worldBoundingBox(*face);
    ASSERT_FALSE(nkgeo::isEmpty(box));
    ASSERT_NEAR(box.upper[2] - box.lower[2], 0.0, 1e-9);
    try {
        nest({ part(boxAssembly(10, 10, 10), 1, 1), part(face, 2, 1) }, binOf(100, 100, 100, 10), 0);
        ADD_FAILURE() << "a flat part was packed";
    } catch (const NKexception& e) {
        EXPECT_EQ(std::string(e.what()), "Packing failed");
    }
}

TEST(Nest3, EqualChunksArePackedOnceAndListedAgain)
{
    // 2000 copies make two equal chunks of 1000.
    const std::vector<InputPart> parts { part(boxAssembly(10, 10, 10), 2000, 0) };
    const InputBin bin = binOf(100, 100, 100, 1);
    const auto result = nest(parts, bin, 0);
    ASSERT_EQ(result.size(), 2U);
    EXPECT_EQ(result[0].assembly, result[1].assembly);
    EXPECT_EQ(result[0].assembly->subAssemblies.size(), 1000U);

    // 1500 copies make two equal chunks of 750 that each fill a container
    // less than half; the two are joined into one.
    const std::vector<InputPart> half { part(boxAssembly(10, 10, 6), 1500, 0.0005) };
    const auto joined = nest(half, bin, 0);
    ASSERT_EQ(joined.size(), 1U);
    EXPECT_NEAR(joined[0].weight, 0.75, 1e-9);
    expectValid(half, bin, joined);
}

// Chunks packed apart leave part-filled containers whose contents are joined.
// The packaging's canonical frame reverses an axis for some orders of its
// sides, and its contents then lie against the upper side on that axis; the
// joined contents stay inside the packaging for every order, and the join
// leaves as few containers as the copies need.
TEST(Nest3, JoinedContainersStayInsideThePackagingForEveryOrderOfItsSides)
{
    struct Case {
        std::array<double, 3> sides;
        std::array<double, 3> part;
        std::int32_t copies;
        std::size_t containers;
    };
    std::vector<Case> cases;
    // 720 per container: two chunks of 1000 leave two containers of 280.
    const std::array<double, 3> plate { 100, 100, 10 };
    // 960 per container: three chunks of 1000 leave three containers of 40.
    const std::array<double, 3> brick { 200, 100, 50 };
    for (const auto& sides : { std::array<double, 3> { 400, 600, 300 }, std::array<double, 3> { 1200, 800, 1000 } }) {
        const bool first = sides[0] == 400;
        std::array<std::size_t, 3> order { 0, 1, 2 };
        do {
            cases.push_back({ { sides[order[0]], sides[order[1]], sides[order[2]] }, first ? plate : brick,
                first ? 2000 : 3000, first ? 3U : 4U });
        } while (std::next_permutation(order.begin(), order.end()));
    }
    // Equal sides: 4 x 4 x 30 = 480 per container, 1000 per chunk leave 40.
    for (const auto& sides : { std::array<double, 3> { 400, 400, 300 }, std::array<double, 3> { 400, 300, 400 },
             std::array<double, 3> { 300, 400, 400 } }) {
        cases.push_back({ sides, plate, 2000, 5U });
    }
    cases.push_back({ { 400, 400, 400 }, plate, 2000, 4U });
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sides[0] << " x " << c.sides[1] << " x " << c.sides[2]);
        const std::vector<InputPart> parts { part(boxAssembly(c.part[0], c.part[1], c.part[2]), c.copies, 0.01) };
        const InputBin bin = binOf(c.sides[0], c.sides[1], c.sides[2], 1000);
        const auto result = nest(parts, bin, 0);
        EXPECT_EQ(result.size(), c.containers);
        expectValid(parts, bin, result);
    }

    // One 100.4 mm cube per container of 201 mm, packed on the integer box
    // from -100 to 100: two contents beside each other take 200.8 mm, which
    // fit on neither side of a content that lies against -100, only when the
    // first moves down to -100.5. Joined along x, y and z, four take one
    // container.
    const std::vector<InputPart> cubes { part(boxAssembly(100.4, 100.4, 100.4), 8, 0.01) };
    InputBin wide = binOf(100.5, 100.5, 100.5, 1000);
    wide.box.lower = { -100.5, -100.5, -100.5 };
    const auto result = nest(cubes, wide, 0);
    EXPECT_EQ(result.size(), 2U);
    expectValid(cubes, wide, result);
}

// The corners of a packaging box lie anywhere, on whole millimetres or
// between them, below zero or above it, given either way round. Unit cubes as
// many as the whole millimetres around the box hold fill at least one
// container to its last cell, so a copy put outside the box would show. Each
// copy is checked by its own box's corners taken through its frames, not by
// the packer's measure.
TEST(Nest3, CopiesStayInsideAPackagingWhoseCornersLieBetweenWholeMillimetres)
{
    enum class Kind { negativeFractional, negativeWhole, zero, positiveWhole, positiveFractional };
    const auto negative = [](Kind k) { return k == Kind::negativeFractional || k == Kind::negativeWhole; };
    const auto positive = [](Kind k) { return k == Kind::positiveWhole || k == Kind::positiveFractional; };
    // Below zero, zero, above zero.
    const auto side = [&](Kind k) { return negative(k) ? 0 : positive(k) ? 2 : 1; };
    const Kind kinds[] { Kind::negativeFractional, Kind::negativeWhole, Kind::zero, Kind::positiveWhole,
        Kind::positiveFractional };
    std::vector<std::pair<Kind, Kind>> pairs;
    for (const Kind lower : kinds) {
        for (const Kind upper : kinds) {
            if (side(lower) < side(upper) || (side(lower) == side(upper) && lower != Kind::zero)) {
                pairs.emplace_back(lower, upper);
            }
        }
    }
    ASSERT_EQ(pairs.size(), 16U);

    std::mt19937 random(20240611);
    const auto value = [&](Kind kind) {
        if (kind == Kind::zero) {
            return 0.;
        }
        const double whole = std::uniform_int_distribution<int>(1, 7)(random);
        const bool fractional = kind == Kind::negativeFractional || kind == Kind::positiveFractional;
        const double magnitude = whole - (fractional ? std::uniform_real_distribution<double>(0.05, 0.95)(random) : 0.);
        return negative(kind) ? -magnitude : magnitude;
    };
    // Between one and four whole millimetres inside along each axis.
    const auto corners = [&](std::pair<Kind, Kind> kinds) {
        for (;;) {
            const double lower = value(kinds.first);
            const double upper = value(kinds.second);
            const double inside = std::floor(upper) - std::ceil(lower);
            if (inside >= 1 && inside <= 4) {
                return std::make_pair(lower, upper);
            }
        }
    };

    const auto cube = boxAssembly(1, 1, 1);
    const nkgeo::Box3d own = nkgeo::d3::worldBoundingBox(*cube);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(own.lower[k], 0.);
        ASSERT_EQ(own.upper[k], 1.);
    }
    constexpr double tolerance = 1e-9;
    for (std::size_t c = 0; c < 3 * pairs.size(); ++c) {
        InputBin bin;
        bin.maxWeight = 1;
        std::array<double, 3> lower {};
        std::array<double, 3> upper {};
        std::int32_t around = 1;
        for (std::size_t k = 0; k < 3; ++k) {
            std::tie(lower[k], upper[k]) = corners(pairs[(c + 5 * k) % pairs.size()]);
            around *= static_cast<std::int32_t>(std::ceil(upper[k]) - std::floor(lower[k]));
            // Every third packaging comes with its corners the other way round.
            bin.box.lower[k] = c % 3 == 2 ? upper[k] : lower[k];
            bin.box.upper[k] = c % 3 == 2 ? lower[k] : upper[k];
        }
        SCOPED_TRACE(::testing::Message() << "(" << lower[0] << ", " << lower[1] << ", " << lower[2] << ") - ("
                                          << upper[0] << ", " << upper[1] << ", " << upper[2] << ")");
        const std::vector<InputPart> parts { part(cube, around, 0) };
        const auto result = nest(parts, bin, 0);
        std::int32_t placed = 0;
        // How far the farthest corner of a copy lies outside the packaging.
        double outside = 0;
        for (const ResultBox& container : result) {
            const nkgeo::CoordinateSystem3d& root = container.assembly->coordinateSystem;
            for (const auto& copy : container.assembly->subAssemblies) {
                ++placed;
                const nkgeo::CoordinateSystem3d& frame = copy->coordinateSystem;
                for (int corner = 0; corner < 8; ++corner) {
                    const std::array<double, 3> q { double(corner & 1), double((corner >> 1) & 1),
                        double((corner >> 2) & 1) };
                    std::array<double, 3> inContainer {};
                    for (std::size_t row = 0; row < 3; ++row) {
                        inContainer[row] = frame.origin[row];
                        for (std::size_t col = 0; col < 3; ++col) {
                            inContainer[row] += frame.rotationMatrix(row, col) * q[col];
                        }
                    }
                    for (std::size_t row = 0; row < 3; ++row) {
                        double world = root.origin[row];
                        for (std::size_t col = 0; col < 3; ++col) {
                            world += root.rotationMatrix(row, col) * inContainer[col];
                        }
                        outside = std::max({ outside, lower[row] - world, world - upper[row] });
                    }
                }
            }
        }
        EXPECT_LE(outside, tolerance);
        EXPECT_EQ(placed, around);
    }
}

} // namespace
