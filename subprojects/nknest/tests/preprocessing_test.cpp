/*
 * Exercises preprocess, which turns a part and a list of rotations into records with a grown
 * polygon and the shapes for the wanted angle concepts, and findPreprocessed, which looks a record
 * up by angle and settings. The data from one call is passed to the next, so a record can be
 * reused, completed in a copy, or turned by quarter turns instead of being converted again.
 * Records are held through shared handles, and the tests insist that a later call leaves those
 * already handed out unchanged.
 */
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/preprocessing.h>
#include <nknest/rotations.h>

#include <cmath>

namespace {

using nknest::api::GlobalSettings;
using nknest::api::PreprocessedData;

nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::polygonFromPoints({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, 1.0);
}

// An L with a hole, so that no quarter turn maps it onto itself.
nkgeo::d2::InnerOuterPolygon lPart()
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon
        = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } }, 1.0);
    iop.innerPolygons.push_back(rectangle(2, 2, 6, 6));
    return iop;
}

// Both concepts are asked for, so a complete record needs shape 0 and shape 1.
GlobalSettings settingsOn(const nkgeo::d2::Polygon& boundary)
{
    GlobalSettings s(boundary);
    s.angleConcepts = { 0, 1 };
    s.nestingDistance = 2.0;
    return s;
}

// Holds no records yet, so the first rotation has to be converted from the part itself.
PreprocessedData fresh(const nkgeo::d2::InnerOuterPolygon& iop)
{
    return { iop, {} };
}

} // namespace

TEST(Preprocess, AQuarterTurnAwayIsDerivedExactlyFromTheConvertedRotation)
{
    const auto settings = settingsOn(rectangle(0, 0, 200, 100));
    struct Case {
        std::vector<double> rotations;
        double wanted;
        double recordAngle;
    };
    const Case cases[] = {
        { { 0.0, M_PI / 2 }, M_PI / 2, M_PI / 2 },
        { { 0.0, M_PI, 3 * M_PI / 2 }, 3 * M_PI / 2, 3 * M_PI / 2 },
        // Within the tolerance of a quarter turn: the record keeps the angle its
        // polygon really has, and is still found for the one asked for.
        { { 0.3, 0.3 + M_PI / 2 + 0.005 }, 0.3 + M_PI / 2 + 0.005, 0.3 + nknest::halfPi },
    };
    for (const auto& c : cases) {
        const auto data = nknest::preprocess(lPart(), c.rotations, settings, fresh(lPart()));
        ASSERT_EQ(data.variants.size(), c.rotations.size());
        const auto& first = *data.variants.front();
        const auto derived = nknest::findPreprocessed(data, c.wanted, settings);
        ASSERT_TRUE(derived);
        EXPECT_NEAR((*derived)->angle, c.recordAngle, 1e-12);
        // Quarter turns only swap and negate the integer coordinates, so nothing is rounded and
        // the turned polygon and shapes can be compared for plain equality.
        const double d = nknest::quarterTurnDifference((*derived)->angle, first.angle);
        EXPECT_EQ((*derived)->polygon, nknest::rotatedByQuarterTurns(first.polygon, d));
        EXPECT_EQ((*derived)->rectilinearShape, nknest::rotatedByQuarterTurns(first.rectilinearShape, d));
        EXPECT_EQ((*derived)->arbitraryShape, nknest::rotatedByQuarterTurns(first.arbitraryShape, d));
        EXPECT_TRUE((*derived)->hasShape(0));
        EXPECT_TRUE((*derived)->hasShape(1));
        // The matrix has to match the angle on record, not the one asked for. In the last case
        // these differ by 0.005, and a matrix for the wrong one would turn the part away from its
        // own polygon.
        const auto r = (*derived)->rotation.rotationMatrix;
        EXPECT_DOUBLE_EQ(r(0, 0), std::cos((*derived)->angle));
        EXPECT_DOUBLE_EQ(r(1, 0), std::sin((*derived)->angle));
    }
}

TEST(Preprocess, RecordsAreReusedOnlyUnderTheSameKey)
{
    const auto boundary = rectangle(0, 0, 200, 100);
    const auto settings = settingsOn(boundary);
    const auto first = nknest::preprocess(lPart(), { 0.0 }, settings, fresh(lPart()));
    ASSERT_EQ(first.variants.size(), 1u);
    EXPECT_TRUE(nkgeo::d2::isAlmostEqual(first.iop, lPart(), 1e-9));

    // The same key: the record is copied, not converted again, and nothing is added.
    const auto again = nknest::preprocess(lPart(), { 0.005, 2 * M_PI }, settings, first);
    // 0.005 is within the tolerance of angle 0 and 2 * pi is a full turn, so both requests meet
    // the one record.
    ASSERT_EQ(again.variants.size(), 1u);
    EXPECT_EQ(again.variants[0]->polygon, first.variants[0]->polygon);
    EXPECT_TRUE(nknest::findPreprocessed(again, 0.0, settings));
    // 6.28 is only about 0.003 short of a full turn, yet it does not match 0: the lookup does not
    // measure closeness across the wrap.
    EXPECT_FALSE(nknest::findPreprocessed(again, 6.28, settings));

    // An empty list keeps the very same handles.
    const auto none = nknest::preprocess(lPart(), {}, settings, first);
    ASSERT_EQ(none.variants.size(), 1u);
    EXPECT_EQ(none.variants[0].get(), first.variants[0].get());

    // Distance, tolerance, holes and boundary belong to the key, and even a change of 0.02 must
    // miss the old record. Population size and time limit steer the search without touching the
    // geometry, so they must not cost a new conversion.
    auto otherDistance = settings;
    otherDistance.nestingDistance += 0.02;
    auto otherTolerance = settings;
    otherTolerance.polygonizationTolerance += 0.02;
    auto noHoles = settings;
    noHoles.keepHoles = false;
    auto otherBoundary = settings;
    otherBoundary.targetBoundary = rectangle(0, 0, 200, 101);
    auto otherCounts = settings;
    otherCounts.populationSize = 20;
    otherCounts.timeLimit = 0;
    struct Case {
        const GlobalSettings* settings;
        bool reused;
    };
    const Case cases[] = { { &otherDistance, false }, { &otherTolerance, false }, { &noHoles, false },
        { &otherBoundary, false }, { &otherCounts, true } };
    for (const auto& c : cases) {
        // Only the quarter turn is requested, so angle 0 can be found afterwards only if the old
        // record matches the key. If it does, the new record is the old polygon turned; if not,
        // the part is converted under the changed settings.
        const auto next = nknest::preprocess(lPart(), { M_PI / 2 }, *c.settings, first);
        EXPECT_EQ(nknest::findPreprocessed(next, 0.0, *c.settings).has_value(), c.reused);
        // The old record stays either way.
        ASSERT_GE(next.variants.size(), 1u);
        EXPECT_EQ(next.variants[0].get(), first.variants[0].get());
        const auto turned = nknest::findPreprocessed(next, M_PI / 2, *c.settings);
        ASSERT_TRUE(turned);
        if (c.reused) {
            EXPECT_EQ((*turned)->polygon, nknest::rotatedByQuarterTurns(first.variants[0]->polygon, M_PI / 2));
        }
    }
    EXPECT_TRUE(nknest::findPreprocessed(nknest::preprocess(lPart(), { 0.0 }, noHoles, first), 0.0, noHoles));
    // New records go to the end, so back() is the one made with keepHoles off.
    EXPECT_TRUE(nknest::preprocess(lPart(), { 0.0 }, noHoles, first).variants.back()->polygon.holes.empty());
}

TEST(Preprocess, AMissingShapeIsAddedToACopyAndOldHandlesKeepTheirRecord)
{
    auto rectilinearOnly = settingsOn(rectangle(0, 0, 200, 100));
    rectilinearOnly.angleConcepts = { 0 };
    const auto first = nknest::preprocess(lPart(), { 0.0, M_PI / 2 }, rectilinearOnly, fresh(lPart()));
    ASSERT_EQ(first.variants.size(), 2u);
    EXPECT_FALSE(first.variants[1]->hasShape(1));

    auto both = rectilinearOnly;
    both.angleConcepts = { 0, 1 };
    // The angles and the rest of the settings are as before; only shape 1 is lacking, so shape 0
    // is taken over and not computed differently.
    const auto completed = nknest::preprocess(lPart(), { 0.0, M_PI / 2 }, both, first);
    ASSERT_EQ(completed.variants.size(), 2u);
    // Filling in the shape in place would alter a record that holders of the earlier data still
    // share.
    EXPECT_FALSE(first.variants[1]->hasShape(1));
    EXPECT_TRUE(completed.variants[1]->hasShape(1));
    EXPECT_EQ(completed.variants[1]->rectilinearShape, first.variants[1]->rectilinearShape);
    // The second one's shape is the first one's turned.
    EXPECT_EQ(completed.variants[1]->arbitraryShape,
        nknest::rotatedByQuarterTurns(completed.variants[0]->arbitraryShape, M_PI / 2));
}

TEST(Preprocess, OnlyAFreshConversionIsTestedAgainstTheBoundarysBox)
{
    // 40 long, 30 high: on a strip 35 high only the unturned part fits.
    const auto settings = settingsOn(rectangle(0, 0, 300, 35));
    const auto both = nknest::preprocess(lPart(), { 0.0, M_PI / 2 }, settings, fresh(lPart()));
    // Turned, the part is 40 high and exceeds the strip, but its record is derived from the one at
    // angle 0 and is therefore not tested. Requested alone, the same angle has to be converted,
    // fails the test against 35 and leaves no record. What a rotation yields thus depends on the
    // others in the list.
    EXPECT_EQ(both.variants.size(), 2u);
    const auto turnedAlone = nknest::preprocess(lPart(), { M_PI / 2 }, settings, fresh(lPart()));
    EXPECT_TRUE(turnedAlone.variants.empty());
}

TEST(Preprocess, ThePartsWindingDoesNotChangeItsRecords)
{
    // The same L drawn clockwise with a counter-clockwise hole must grow by the
    // distance just as the usual winding does, not shrink.
    const auto usual = lPart();
    // The hole's points come in the same order in both parts, so the winding of the outer ring is
    // the only difference.
    nkgeo::d2::InnerOuterPolygon reversed;
    reversed.outerPolygon
        = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 0, 30 }, { 10, 30 }, { 10, 10 }, { 40, 10 }, { 40, 0 } }, 1.0);
    reversed.innerPolygons.push_back(nkgeo::d2::polygonFromPoints({ { 2, 2 }, { 6, 2 }, { 6, 6 }, { 2, 6 } }, 1.0));
    // Makes sure that polygonFromPoints kept the winding as drawn; had it been normalised there,
    // the comparison below would prove nothing.
    ASSERT_LT(reversed.outerPolygon.signedArea(), 0.0);
    ASSERT_GT(reversed.innerPolygons.front().signedArea(), 0.0);
    for (const bool keepHoles : { true, false }) {
        auto settings = settingsOn(rectangle(0, 0, 200, 100));
        settings.keepHoles = keepHoles;
        // 0.4 needs a conversion of its own while pi / 2 is derived from 0, so both ways of making
        // a record are covered.
        const std::vector<double> rotations { 0.0, 0.4, M_PI / 2 };
        const auto a = nknest::preprocess(usual, rotations, settings, fresh(usual));
        const auto b = nknest::preprocess(reversed, rotations, settings, fresh(reversed));
        ASSERT_EQ(a.variants.size(), b.variants.size());
        for (std::size_t i = 0; i < a.variants.size(); ++i) {
            // The polygons are compared by box and area, which do not depend on the vertex a ring
            // starts with; the shapes must be equal outright.
            const auto box = nkgeo::d2::boundingBox(b.variants[i]->polygon);
            EXPECT_EQ(nkgeo::d2::boundingBox(a.variants[i]->polygon), box) << keepHoles << " " << i;
            EXPECT_EQ(nkgeo::d2::area(a.variants[i]->polygon), nkgeo::d2::area(b.variants[i]->polygon))
                << keepHoles << " " << i;
            EXPECT_EQ(a.variants[i]->rectilinearShape, b.variants[i]->rectilinearShape) << keepHoles << " " << i;
            EXPECT_EQ(a.variants[i]->arbitraryShape, b.variants[i]->arbitraryShape) << keepHoles << " " << i;
        }
        // The data keeps the part as it was given.
        EXPECT_EQ(b.iop, reversed);
    }
}

TEST(Preprocess, PartsGrowByHalfTheDistanceInWholeGridUnits)
{
    // 100 x 50: s = 231.7047500592079; a 10 x 10 square spans 2317.05 units,
    // rounded outwards to 2318, and grows by ceil(0.5 * distance * s) on
    // every side: never less, not a unit more.
    const auto square = nkgeo::d2::InnerOuterPolygon { rectangle(0, 0, 10, 10), {} };
    struct Case {
        double distance;
        std::int32_t growth;
    };
    // Half the distance times s is 0.46, 115.85 and 231.70 units in the last three cases, hence 1,
    // 116 and 232. Rounding 0.46 down would lose the gap altogether.
    for (const Case c : { Case { 0.0, 0 }, Case { 0.004, 1 }, Case { 1.0, 116 }, Case { 2.0, 232 } }) {
        auto settings = settingsOn(rectangle(0, 0, 100, 50));
        settings.nestingDistance = c.distance;
        const auto data = nknest::preprocess(square, { 0.0 }, settings, fresh(square));
        ASSERT_EQ(data.variants.size(), 1u) << c.distance;
        // The square starts at the origin, so with distance 2 the box runs from -232 to 2318 + 232
        // = 2550 on both axes.
        EXPECT_EQ(nkgeo::d2::boundingBox(data.variants.front()->polygon),
            (nkgeo::d2::IntBox { -c.growth, -c.growth, 2318 + c.growth, 2318 + c.growth }))
            << c.distance;
    }
}
