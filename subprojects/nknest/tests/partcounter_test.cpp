/*
 * Checks how many copies of each part are offered for the next sheet, whether a sheet may be
 * repeated, and how values listed beside demand pairs are spread over part indices. A counter
 * starts from areas and maximum counts; excluded and addPlaced change what later calls on the same
 * counter return, so the order of statements matters. Expected counts pair a part index with its
 * copies and leave out parts with nothing to offer.
 */
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/partcounter.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Counts = std::vector<std::pair<std::int32_t, std::int32_t>>;

std::shared_ptr<const nknest::nesting::Input> input(const std::vector<std::pair<double, std::int32_t>>& parts)
{
    auto in = std::make_shared<nknest::nesting::Input>();
    for (const auto& [area, count] : parts) {
        nknest::api::InputIop p;
        p.area = area;
        p.minCount = 0;
        p.maxCount = count;
        in->parts.push_back(p);
    }
    return in;
}

nkgeo::d2::Polygon squareOfArea(double area)
{
    const double s = std::sqrt(area);
    return nkgeo::d2::polygonFromPoints({ { 0, 0 }, { s, 0 }, { s, s }, { 0, s } }, 1.0);
}

} // namespace

TEST(PartCounter, ChoosesTheSmallestFractionWhoseAreaStillExceedsTheSheet)
{
    struct Case {
        double boundaryArea;
        Counts expected;
    };
    // A: area 100, 10 left; B: area 50, 4 left.
    const Case cases[] = {
        { 500, { { 0, 5 }, { 1, 2 } } },
        { 550, { { 0, 5 }, { 1, 2 } } },
        { 650, { { 0, 10 }, { 1, 4 } } },
        { 2000, { { 0, 10 }, { 1, 4 } } },
    };
    // Half of the copies cover 5 * 100 + 2 * 50 = 600, enough for 500 and 550, while a quarter
    // gives only 2 * 100 + 1 * 50 = 250. For 650 the half is too small, so everything is offered,
    // as for 2000, which even the full 1200 cannot cover.
    for (const auto& c : cases) {
        nknest::PartCounter counter(input({ { 100, 10 }, { 50, 4 } }));
        EXPECT_EQ(counter.updateInstanceCounts(squareOfArea(c.boundaryArea)), c.expected) << c.boundaryArea;
        EXPECT_EQ(counter.instanceCounts, c.expected);
    }
    // Down to 1/64 at most.
    nknest::PartCounter one(input({ { 1000, 1000 } }));
    // 1000 / 64 is 15.6, rounded down to 15.
    EXPECT_EQ(one.chooseInstanceCounts(squareOfArea(1)), (Counts { { 0, 15 } }));
    // The largest count a script can pass stays an exact fraction, without wrapping.
    nknest::PartCounter huge(input({ { 1, std::numeric_limits<std::int32_t>::max() } }));
    EXPECT_EQ(huge.chooseInstanceCounts(squareOfArea(1)), (Counts { { 0, 33554431 } }));
}

TEST(PartCounter, ExcludedAndExhaustedPartsAndRepeats)
{
    nknest::PartCounter counter(input({ { 100, 10 }, { 50, 4 } }));
    counter.excluded = { 0 };
    EXPECT_EQ(counter.chooseInstanceCounts(squareOfArea(2000)), (Counts { { 1, 4 } }));
    counter.addPlaced(1, 4);
    EXPECT_EQ(counter.chooseInstanceCounts(squareOfArea(2000)), Counts {});

    nknest::PartCounter repeat(input({ { 100, 3 }, { 50, 4 } }));
    nknest::SheetNesting sheet;
    sheet.placements = { { 0, {} }, { 0, {} }, { 1, {} } };
    sheet.multiplicity = 1;
    EXPECT_TRUE(repeat.allowsRepeat(sheet));
    // The sheet uses part 0 twice, and now only one of three copies is left.
    repeat.addPlaced(0, 2);
    EXPECT_FALSE(repeat.allowsRepeat(sheet));
    EXPECT_TRUE(repeat.allowsRepeat(nknest::SheetNesting {}));
}

TEST(PartCounter, CountsByPartIndex)
{
    using Values = std::vector<std::int32_t>;
    const struct {
        const char* name;
        std::size_t parts;
        Counts demand;
        Values values;
        Values counts;
    } cases[] = {
        { "no parts", 0, {}, {}, {} },
        { "an empty demand", 3, {}, {}, { 0, 0, 0 } },
        { "pairs out of part order", 4, { { 3, 9 }, { 0, 5 } }, { 7, 2 }, { 2, 0, 0, 7 } },
        { "the values, not the copies", 2, { { 1, 40 } }, { -1 }, { 0, -1 } },
        { "a part named twice: the later pair", 2, { { 0, 1 }, { 0, 1 } }, { 4, 6 }, { 6, 0 } },
    };
    // Values run parallel to the pairs: { 3, 9 }, { 0, 5 } with 7, 2 puts 7 at index 3 and 2 at
    // index 0; parts no pair names get 0.
    for (const auto& c : cases) {
        EXPECT_EQ(nknest::countsByPartIndex(c.parts, c.demand, c.values), c.counts) << c.name;
    }
    EXPECT_THROW(nknest::countsByPartIndex(2, { { 2, 1 } }, { 1 }), std::out_of_range);
    EXPECT_THROW(nknest::countsByPartIndex(2, { { -1, 1 } }, { 1 }), std::out_of_range);
    // The index is valid here, so it is the missing value that is rejected.
    EXPECT_THROW(nknest::countsByPartIndex(2, { { 0, 1 } }, {}), std::invalid_argument);
}
