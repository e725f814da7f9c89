/*
 * Checks how two GEO drawings are compared, and how single header values are read, on small
 * drawings built in memory. A Drawing holds the editable pieces; a test changes some of them, and
 * handle() then packs them into a new file behind a GeoLocal. The comparison tests pass such
 * handles to isEqual and expect a fixed answer, so between them they pin down which differences
 * count and how far a real may drift. No drawing is read from disk, and no test depends on
 * another.
 */
#include "geobuilder.h"

#include <nkgeo/d2/geo/geolocal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2 {
namespace {

using namespace nkgeo::d2::testing;

// What one drawing is made of before it is frozen into a handle.
struct Drawing {
    TnGeo::TcHeader header;
    TnGeo::PointTable points { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } }, { 3, { 10, 5, 0 } }, { 4, { 5, 5, 0 } } };
    // The line refers to attribute 1 of the table below, the arc to none.
    TnGeo::ElementList elements { line(1, 2, 2, 0, { 1 }), arc(2, 3, 4, 1, 3) };
    TnGeo::AttributeTable attributes { { 1, attribute(1, 18, { "MARK", "PROCESS_TYPE", "0" }) } };
    int parts = 1;
    // Appends a null entry after the set parts; with parts left at 1 it becomes the second one.
    bool secondPartUnset = false;

    Drawing()
    {
        header.setDate("01.01.2026");
        header.setIdentifier("P-1");
        header.setMaterial("1.4301");
        header.setThickness(2.0);
        header.setArea(50.0);
    }

    // Builds a new file on each call, so two calls on one Drawing give two separate files with
    // equal content.
    std::shared_ptr<GeoLocal> handle() const
    {
        std::vector<std::shared_ptr<const TnGeo::TiPart>> list;
        for (int i = 0; i < parts; ++i) {
            auto p = std::make_shared<TnGeo::TcPart>(part(points, elements));
            p->setAttributes(attributes);
            list.push_back(std::move(p));
        }
        if (secondPartUnset) {
            list.push_back(nullptr);
        }
        auto file = std::make_shared<TnGeo::TcGeoFile>();
        // The copy takes the part count, since this method is const and the header must stay as
        // the test set it. The count includes an unset entry: parts = 1 with secondPartUnset gives
        // 2. It has to be read before the list is moved away below.
        TnGeo::TcHeader h = header;
        h.setPartCount(static_cast<std::int32_t>(list.size()));
        file->setHeader(h);
        file->setParts(std::move(list));
        return std::make_shared<GeoLocal>(GeoLocal { std::move(file) });
    }
};

TEST(GeoDrawingComparison, RealsAndPointsWithinTheirTolerancesAndOnlyTheComparedFields)
{
    struct Case {
        const char* name;
        std::function<void(Drawing&)> change;
        bool equal;
    };
    // For the thickness and for a point's x the limit is fixed from both sides: a shift of 0.00005
    // passes and one of 0.0002 does not.
    const Case cases[] = {
        { "unchanged", [](Drawing&) {}, true },
        { "other date and identifier",
            [](Drawing& d) {
                d.header.setDate("24.12.2030");
                d.header.setIdentifier("Q-7");
            },
            true },
        { "point moved by 0.00005", [](Drawing& d) { d.points[3].x += 0.00005; }, true },
        { "point moved by 0.0002", [](Drawing& d) { d.points[3].x += 0.0002; }, false },
        { "point of another number",
            [](Drawing& d) {
                // The coordinates stay (5, 5, 0) and only the number goes from 4 to 5, so numbers
                // count as well as positions.
                d.points.erase(4);
                d.points[5] = { 5, 5, 0 };
            },
            false },
        { "thickness 2.00005", [](Drawing& d) { d.header.setThickness(2.00005); }, true },
        { "thickness 2.0002", [](Drawing& d) { d.header.setThickness(2.0002); }, false },
        { "other material", [](Drawing& d) { d.header.setMaterial("1.4404"); }, false },
        { "header area 50.0002", [](Drawing& d) { d.header.setArea(50.0002); }, false },
        // Elements compare by colour, line type and attribute numbers only.
        { "line with its ends swapped", [](Drawing& d) { d.elements[0] = line(2, 1, 2, 0, { 1 }); }, true },
        { "line turned into an arc of the same colour", [](Drawing& d) { d.elements[0] = arc(1, 2, 4, -1, 2, { 1 }); },
            true },
        { "element of another colour", [](Drawing& d) { d.elements[1] = arc(2, 3, 4, 1, 4); }, false },
        { "element of another line type", [](Drawing& d) { d.elements[0] = line(1, 2, 2, 1, { 1 }); }, false },
        { "element without its attribute", [](Drawing& d) { d.elements[0] = line(1, 2, 2, 0); }, false },
        { "one element less", [](Drawing& d) { d.elements.pop_back(); }, false },
        { "attribute value list one text shorter",
            [](Drawing& d) {
                d.attributes[1] = attribute(1, 18, { "MARK", "PROCESS_TYPE" });
            },
            false },
        { "attribute of another type",
            [](Drawing& d) {
                d.attributes[1] = attribute(1, 17, { "MARK", "PROCESS_TYPE", "0" });
            },
            false },
        { "attribute unset", [](Drawing& d) { d.attributes[1] = nullptr; }, false },
        { "two parts against one", [](Drawing& d) { d.parts = 2; }, false },
        { "thickness not a number", [](Drawing& d) { d.header.setThickness(std::numeric_limits<double>::quiet_NaN()); },
            false },
    };
    const auto base = Drawing().handle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Drawing for each case, so that the changes do not add up.
        Drawing d;
        c.change(d);
        const auto other = d.handle();
        EXPECT_EQ(isEqual(base, other), c.equal);
        // Asked both ways round, as the answer must not depend on which drawing comes first.
        EXPECT_EQ(isEqual(other, base), c.equal);
    }
}

TEST(GeoDrawingComparison, SharedFilesUnsetEntriesAndUnsetFiles)
{
    const auto a = Drawing().handle();
    EXPECT_TRUE(isEqual(a, a));
    EXPECT_TRUE(isEqual(a, std::make_shared<GeoLocal>(GeoLocal { a->geoFile })));

    // A real that is not a number differs even from itself.
    Drawing nan;
    nan.header.setThickness(std::numeric_limits<double>::quiet_NaN());
    const auto n = nan.handle();
    // With the same handle on both sides, isEqual may not answer true early just because the
    // pointers match.
    EXPECT_FALSE(isEqual(n, n));

    // Second entries both unset: equal where the first entries are.
    Drawing unsetSecond;
    unsetSecond.secondPartUnset = true;
    EXPECT_TRUE(isEqual(unsetSecond.handle(), unsetSecond.handle()));
    Drawing twoParts;
    twoParts.parts = 2;
    // Both headers say 2 parts, so the null entry alone has to make the difference.
    EXPECT_FALSE(isEqual(unsetSecond.handle(), twoParts.handle()));

    const auto noFile = std::make_shared<GeoLocal>();
    EXPECT_TRUE(isEqual(noFile, std::make_shared<GeoLocal>()));
    EXPECT_FALSE(isEqual(noFile, a));
    // Tried in both orders, so that the unset file is met on either side.
    EXPECT_FALSE(isEqual(a, noFile));
}

TEST(GeoDrawingComparison, HeaderAccessorsReadTheHeader)
{
    Drawing d;
    d.header.setThickness(1.5);
    d.header.setText10("ten");
    const auto a = d.handle();
    // 1.5 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(getThickness(a), 1.5);
    EXPECT_EQ(getIdentifier(a), "P-1");
    EXPECT_EQ(getMaterial(a), "1.4301");
    EXPECT_EQ(getText10(a), "ten");
    Drawing unnamed;
    unnamed.header.setIdentifier("");
    EXPECT_EQ(getIdentifier(unnamed.handle()), "");
}

} // namespace
} // namespace nkgeo::d2
