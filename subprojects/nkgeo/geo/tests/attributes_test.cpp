/*
 * Checks how element attributes are read from a GEO drawing, put onto chains of elements, added as
 * contours and removed again. The tests build small drawings in memory from numbered points, where
 * elements name their points and attributes by number, so most expectations come down to which
 * numbers survive or change. Where input is skipped instead of refused, a LogCapture created at
 * the start of the test lets it compare the logged messages as well. The editing functions return
 * a new drawing, which the tests look into through firstPart.
 */
#include "geobuilder.h"

#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/geo/attributeediting.h>
#include <nkgeo/d2/geo/attributes.h>

#include <gtest/gtest.h>
#include <tngeo/part.h>

namespace nkgeo::d2 {
namespace {

using namespace testing;

// An attribute stores the value first and the name second, the reverse of NameValue: these strings
// are read back as { "PROCESS_TYPE", "MARK" }. Removal compares its names with the second string
// too.
const std::vector<std::string> markValues { "MARK", "PROCESS_TYPE", "0" };

// Points 1 to 4 are the corners of a square with side 10, counter-clockwise from the origin, and 5
// is its centre, used for circles and arcs.
TnGeo::PointTable linePoints()
{
    return { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } }, { 3, { 10, 10, 0 } }, { 4, { 0, 10, 0 } }, { 5, { 5, 5, 0 } } };
}

std::vector<std::int32_t> numbersOf(const TnGeo::TiElement& e)
{
    return e.getAttributeNumbers();
}

// Only for elements that have two ends. A circle yields an empty optional, and dereferencing that
// is undefined.
std::pair<std::int32_t, std::int32_t> endsOf(const std::shared_ptr<const TnGeo::TiElement>& e)
{
    return *getStartAndEndIndex(e);
}

TEST(GeoAttributes, NamedAttributesWithTheirGeometry)
{
    kelo::testing::LogCapture log;
    // Only attribute 1 counts as named: 2 has two values instead of three, and 3 has type 5
    // instead of 18. The line that names just 2 and 3 therefore gives no record at all.
    TnGeo::AttributeTable table { { 1, attribute(1, 18, markValues) }, { 2, attribute(2, 18, { "a", "b" }) },
        { 3, attribute(3, 5, markValues) } };
    const TnGeo::ElementList elements { line(1, 2, 3, 0, { 1, 1 }), line(2, 3, 9, 0, { 2, 3 }), circle(5, 2, 0, { 1 }),
        std::make_shared<TnGeo::TcPointElement>(), text(99, { "A" }, 10, 0, 0, { 1 }),
        text(1, { "LI" }, 10, 0, 0, { 1 }), line(3, 4, 9, 0, { 1 }) };
    auto point = std::make_shared<TnGeo::TcPointElement>();
    point->setAttributeNumbers({ 1 });
    TnGeo::ElementList withPoint = elements;
    withPoint[3] = point;
    const auto records = getAttributes(withPoint, table, linePoints());
    const NameValue mark { "PROCESS_TYPE", "MARK" };
    // Line (twice named), circle, one record per stroke segment of "LI" (3 + 3), the last line.
    ASSERT_EQ(records.size(), 1u + 1u + 6u + 1u);
    EXPECT_EQ(records[0].color, 3);
    EXPECT_EQ(records[0].attributes, (std::vector<ElementAttribute> { mark, mark }));
    EXPECT_EQ(records[1].path.size(), 1u);
    // The circle has its centre at point 5, (5, 5), and radius 2, so its path starts at the
    // rightmost point, x = 5 + 2.
    EXPECT_EQ(records[1].path.front().from, (Point2d { 7, 5 }));
    // The strokes of a text become separate records, but the attributes sit on the first of them
    // alone; the next one is empty, so a text's attribute is not counted once per stroke.
    EXPECT_EQ(records[2].attributes.size(), 1u);
    EXPECT_TRUE(records[3].attributes.empty());
    // The last line was built with colour 9, which comes back as 0, while the 3 of the first line
    // is kept.
    EXPECT_EQ(records[8].color, 0);
    // The point element and the text without insertion point have no geometry.
    EXPECT_EQ(log.messages(spdlog::level::warn),
        (std::vector<std::string> {
            "Ignoring attributes of elements without geometry", "Ignoring attributes of elements without geometry" }));
    // Missing geometry is logged and skipped, but an attribute number that the table does not
    // hold, here 7, throws.
    EXPECT_THROW(getAttributes({ line(1, 2, 0, 0, { 7 }) }, table, linePoints()), std::out_of_range);
}

// The second part is a copy of the first, so reading both would give four records. The two
// expected ones are the loose line, then the line inside the contour, which starts at point 2,
// (10, 0).
TEST(GeoAttributes, ExtractTakesTheFirstPartOnly)
{
    kelo::testing::LogCapture log;
    auto first = part(linePoints(), { line(1, 2, 0, 0, { 1 }) });
    first.setAttributes({ { 1, attribute(1, 18, markValues) } });
    first.setContours({ contour(1, 24, { line(2, 3, 0, 0, { 1 }) }) });
    auto second = first;
    const auto records = extractElementAttributes(drawing({ first, second }));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].path.front().from, (Point2d { 10, 0 }));
    EXPECT_EQ(log.messages(spdlog::level::warn), (std::vector<std::string> { "Only changing the first part." }));
    EXPECT_TRUE(extractElementAttributes(drawing({})).empty());
}

TEST(GeoAttributes, StartAndEndAndLayerNumbers)
{
    kelo::testing::LogCapture log;
    EXPECT_EQ(getStartAndEndIndex(arc(7, 8, 5, 1)), (std::pair<std::int32_t, std::int32_t> { 7, 8 }));
    EXPECT_FALSE(getStartAndEndIndex(circle(5, 1)));
    // A circle has no ends by nature, so an empty result is not worth a message. This must be
    // checked before the construction line below, whose type is not handled and does log an error.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(getStartAndEndIndex(std::make_shared<TnGeo::TcConstructionLineElement>()));
    EXPECT_EQ(log.messages(spdlog::level::err), (std::vector<std::string> { "Unhandled type \"TnGeo::TiElement\"" }));
    EXPECT_EQ(layerNumber(3, 1), 10);
    EXPECT_EQ(layerNumber(2, 3), 32);
    EXPECT_EQ(bendLayerNumber(2), 35);
}

TEST(GeoAttributes, ChainWalks)
{
    // The lines are stored in the wrong order on purpose: the walk from 1 to 3 has to find 1-2
    // first and 2-3 second, and the result comes in walking order.
    const TnGeo::ElementList chain { line(2, 3, 0, 0, { 9 }), line(1, 2) };
    // No ranges, no elements, or a start point that no element touches all give an empty list
    // rather than an exception.
    EXPECT_TRUE(setAttributesAndColor(chain, {}).empty());
    EXPECT_TRUE(setAttributesAndColor({}, { AttributeRange { 1, 3, 2, { 5 } } }).empty());
    EXPECT_TRUE(setAttributesAndColor(chain, { AttributeRange { 7, 3, 2, { 5 } } }).empty());
    const auto walked = setAttributesAndColor(chain, { AttributeRange { 1, 3, 2, { 5, 5 } } });
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(endsOf(walked[0]), (std::pair<std::int32_t, std::int32_t> { 1, 2 }));
    // The range's numbers are appended behind those the element already had, and duplicates stay:
    // { 9 } and { 5, 5 } make { 9, 5, 5 }.
    EXPECT_EQ(numbersOf(*walked[1]), (std::vector<std::int32_t> { 9, 5, 5 }));
    EXPECT_EQ(walked[1]->getColor(), 2);
    // A closed chain walked from a point back to itself.
    const TnGeo::ElementList closed { line(1, 2), line(2, 3), arc(3, 4, 5, 1), line(4, 1) };
    // Start and end are the same point here, so the walk must take a step before it compares with
    // the end; otherwise it would stop with nothing instead of four elements.
    EXPECT_EQ(setAttributesAndColor(closed, { AttributeRange { 1, 1, 0, {} } }).size(), 4u);
    // A loop that never meets the end, and a chain that breaks off, give nothing and end.
    const TnGeo::ElementList loop { line(1, 2), line(2, 3), line(3, 2) };
    // From 1 the walk reaches 2 and 3 and then returns to 2, so it would circle without ever
    // seeing 4. It has to notice this itself, or the test hangs.
    EXPECT_TRUE(setAttributesAndColor(loop, { AttributeRange { 1, 4, 0, {} } }).empty());
    EXPECT_TRUE(setAttributesAndColor(chain, { AttributeRange { 1, 4, 0, {} } }).empty());
}

// Setting a list of numbers gives a copy with everything else kept, such as text lines and angle.
// With a map, each number is translated in place, keeping order and repeats.
TEST(GeoAttributes, SetAttributes)
{
    kelo::testing::LogCapture log;
    const auto t = text(1, { "X", "Y" }, 3, 45, 1, { 1 });
    const auto replaced = setAttributes(t, std::vector<std::int32_t> { 4, 2 });
    const auto& copy = dynamic_cast<const TnGeo::TiTextElement&>(*replaced);
    EXPECT_EQ(copy.getLines(), (std::vector<std::string> { "X", "Y" }));
    EXPECT_DOUBLE_EQ(copy.getAngle(), 45);
    EXPECT_EQ(copy.getAttributeNumbers(), (std::vector<std::int32_t> { 4, 2 }));
    const std::shared_ptr<const TnGeo::TiElement> cc = std::make_shared<TnGeo::TcConstructionCircleElement>();
    // For a type that cannot be copied the very same pointer comes back, with one error logged.
    EXPECT_EQ(setAttributes(cc, std::vector<std::int32_t> { 1 }), cc);
    EXPECT_EQ(log.messages(spdlog::level::err).size(), 1u);
    const std::map<std::int32_t, std::int32_t> renumbering { { 1, 5 }, { 2, 6 } };
    EXPECT_EQ(
        numbersOf(*setAttributes(line(1, 2, 0, 0, { 2, 1, 2 }), renumbering)), (std::vector<std::int32_t> { 6, 5, 6 }));
    // A number without an entry in the map throws instead of being kept or dropped, so a
    // renumbering must cover all numbers in use.
    EXPECT_THROW(setAttributes(line(1, 2, 0, 0, { 3 }), renumbering), std::out_of_range);
}

ElementAttributes record(Point2d from, Point2d to, int colour, std::vector<ElementAttribute> entries)
{
    return { Path { Segment(from, to) }, colour, std::move(entries) };
}

// The reference points into the drawing, so the drawing must outlive it. Passing a temporary works
// only when the result is used within the same expression, as the one-line checks below do.
const TnGeo::TcPart& firstPart(const std::shared_ptr<GeoLocal>& geo)
{
    return dynamic_cast<const TnGeo::TcPart&>(*geo->geoFile->getParts().front());
}

// Adding attributes does not touch the loose element. A new contour is laid over the marked
// stretch, and its element carries the colour and the attribute number.
TEST(GeoAttributeEditing, AddMarksAStretch)
{
    const TnGeo::PointTable points { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } } };
    const auto geo = drawing({ part(points, { line(1, 2) }) });
    const NameValue mark { "PROCESS_TYPE", "MARK" };
    const auto whole = addElementAttributes(geo, { record({ 0, 0 }, { 10, 0 }, 3, { mark }) });
    const auto& p = firstPart(whole);
    ASSERT_EQ(p.getContours().size(), 1u);
    EXPECT_EQ(p.getContourCount(), 1);
    const auto& c = *p.getContours()[0];
    EXPECT_EQ(c.getNumber(), 1);
    EXPECT_EQ(c.getType(), 0);
    EXPECT_EQ(c.getMaxPoint(), (TnGeo::TcPoint { 10, 0, 0 }));
    EXPECT_EQ(c.getElements()[0]->getColor(), 3);
    EXPECT_EQ(numbersOf(*c.getElements()[0]), (std::vector<std::int32_t> { 1 }));
    // The entry is written back in stored order, value before name, with type 18, which is what
    // getAttributes needs to find it again.
    EXPECT_EQ(p.getAttributes().at(1)->getValues(), markValues);
    EXPECT_EQ(p.getAttributes().at(1)->getType(), 18);
    EXPECT_TRUE(numbersOf(*p.getElements()[0]).empty());
    // The given drawing is unchanged.
    EXPECT_TRUE(firstPart(geo).getContours().empty());

    // Ending at (4, 0): a point is added and the contour holds a line to it; the loose line stays whole.
    const auto part4 = addElementAttributes(geo, { record({ 0, 0 }, { 4, 0 }, 3, { mark }) });
    const auto& q = firstPart(part4);
    // The new point takes the next free number, 3, after the existing 1 and 2.
    EXPECT_EQ(q.getPoints().at(3), (TnGeo::TcPoint { 4, 0, 0 }));
    EXPECT_EQ(endsOf(q.getContours()[0]->getElements()[0]), (std::pair<std::int32_t, std::int32_t> { 1, 3 }));
    EXPECT_EQ(endsOf(q.getElements()[0]), (std::pair<std::int32_t, std::int32_t> { 1, 2 }));

    // Within 1e-4 of point 1 reuses it; 2e-4 away adds one.
    EXPECT_EQ(
        firstPart(addElementAttributes(geo, { record({ 0.00005, 0 }, { 10, 0 }, 0, {}) })).getPoints().size(), 2u);
    EXPECT_EQ(firstPart(addElementAttributes(geo, { record({ 0.0002, 0 }, { 10, 0 }, 0, {}) })).getPoints().size(), 3u);
}

TEST(GeoAttributeEditing, AddSplitsCirclesAndQuadsIntoTheirPieces)
{
    const TnGeo::PointTable points { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } }, { 3, { 10, 10, 0 } }, { 4, { 0, 10, 0 } },
        { 5, { 5, 5, 0 } } };
    const auto withCircle = drawing({ part(points, { circle(5, 2) }) });
    const NameValue mark { "PROCESS_TYPE", "MARK" };
    // Start and end are equal and the centre is 2 away, which makes this arc a full circle
    // matching the element circle(5, 2).
    const Segment full(Point2d { 7, 5 }, Point2d { 7, 5 }, Point2d { 5, 5 }, Segment::Type::arcCcw);
    const auto circled = addElementAttributes(withCircle, { ElementAttributes { Path { full }, 1, { mark } } });
    const auto& p = firstPart(circled);
    // The circle is cut at its start and at the opposite point, which gives two half arcs and a
    // contour for each.
    EXPECT_EQ(p.getContours().size(), 2u);
    EXPECT_EQ(p.getPoints().size(), 7u); // (7, 5) and its opposite (3, 5)
    EXPECT_EQ(p.getPoints().at(7), (TnGeo::TcPoint { 3, 5, 0 }));

    // The quad's corners are the points 1 to 4, so its four sides match the four segments of the
    // square, and each side gets its own contour.
    auto quad = std::make_shared<TnGeo::TcQuadElement>();
    quad->setPoint1(1);
    quad->setPoint2(2);
    quad->setPoint3(3);
    quad->setPoint4(4);
    const auto withQuad = drawing({ part(points, { quad }) });
    const Path square { Segment(Point2d { 0, 0 }, Point2d { 10, 0 }), Segment(Point2d { 10, 0 }, Point2d { 10, 10 }),
        Segment(Point2d { 10, 10 }, Point2d { 0, 10 }), Segment(Point2d { 0, 10 }, Point2d { 0, 0 }) };
    EXPECT_EQ(
        firstPart(addElementAttributes(withQuad, { ElementAttributes { square, 1, { mark } } })).getContours().size(),
        4u);
}

TEST(GeoAttributeEditing, SplitRules)
{
    TnGeo::PointTable points { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } }, { 3, { 5, 0, 0 } }, { 4, { 0.00005, 0, 0 } },
        { 5, { 5, 5, 0 } }, { 6, { 5, 10, 0 } } };
    EXPECT_EQ(removeAttributes({ line(1, 2, 0, 0, { 1 }) }, { 3 }, points).size(), 2u);
    // Point 1 is the line's own end and point 4 is too close to it, so neither cuts the line.
    EXPECT_EQ(removeAttributes({ line(1, 2) }, { 1, 4 }, points).size(), 1u);
    // Two halves of the line plus the text, which is passed on in one piece, make three. Colour
    // survives the cut; the attribute numbers do not.
    const auto stripped = removeAttributes({ line(1, 2, 4, 0, { 1 }), text(3, { "I" }) }, { 3 }, points);
    ASSERT_EQ(stripped.size(), 3u);
    EXPECT_TRUE(numbersOf(*stripped[0]).empty());
    EXPECT_EQ(stripped[0]->getColor(), 4);
    // An arc element that closes on itself is not split at its own end (it would only give copies of
    // itself forever), but a point on it elsewhere splits it.
    EXPECT_EQ(removeAttributes({ arc(6, 6, 5, 1) }, { 6 }, points).size(), 1u);
    // The arc runs around (5, 5) with radius 5, from (5, 10) back to itself. Point 3, (5, 0), lies
    // on it directly opposite, so it is cut into two.
    EXPECT_EQ(removeAttributes({ arc(6, 6, 5, 1) }, { 3 }, points).size(), 2u);
    // A tiny circle: its opposite point is within 1e-4, and the split still ends.
    TnGeo::PointTable tiny { { 1, { 0, 0, 0 } }, { 2, { 0.00003, 0, 0 } } };
    EXPECT_EQ(removeAttributes({ circle(1, 0.00003) }, { 2 }, tiny).size(), 2u);
    // The arc goes from (10, 0) over the top to (0, 0) around (5, 0). Its ends alone would give a
    // height of 0, so the 5 shows that the bulge is included.
    const auto [low, high] = getMinMax(arc(2, 1, 3, 1), points);
    EXPECT_NEAR(high.y, 5, 1e-12);
    EXPECT_NEAR(low.x, 0, 1e-12);
}

TEST(GeoAttributeEditing, RemovalRenumbersAndKeepsSharedAttributes)
{
    // Attribute 2 holds B, so the line naming 2 and 3 goes, and so does contour 8. Attribute 3 was
    // used by that line alone and goes too, which leaves A as 1 and moves D from 4 to 2.
    auto p = part(linePoints(), { line(1, 2, 0, 0, { 2, 3 }), line(2, 3, 0, 0, { 4 }) });
    p.setAttributes({ { 1, attribute(1, 18, { "x", "A", "0" }) }, { 2, attribute(2, 18, { "x", "B", "0" }) },
        { 3, attribute(3, 18, { "x", "C", "0" }) }, { 4, attribute(4, 18, { "x", "D", "0" }) } });
    p.setContours({ contour(7, 24, { line(3, 4, 0, 0, { 1 }) }), contour(8, 24, { line(4, 1, 0, 0, { 2 }) }) });
    const auto removed = removeElementsAndContoursWithAttributes(drawing({ p }), { "B" });
    const auto& q = firstPart(removed);
    ASSERT_EQ(q.getElements().size(), 1u);
    EXPECT_EQ(numbersOf(*q.getElements()[0]), (std::vector<std::int32_t> { 2 }));
    ASSERT_EQ(q.getAttributes().size(), 2u);
    EXPECT_EQ(q.getAttributes().at(2)->getValues()[1], "D");
    // The key in the table and the number stored inside the attribute have to change together.
    EXPECT_EQ(q.getAttributes().at(2)->getNumber(), 2);
    ASSERT_EQ(q.getContours().size(), 1u);
    // Contours, unlike attributes, keep their numbers when others are removed; only the contour
    // count is adapted.
    EXPECT_EQ(q.getContours()[0]->getNumber(), 7);
    EXPECT_EQ(q.getContourCount(), 1);

    // Attribute 3 is shared by the deleted line and a line that stays: it is kept for the latter.
    auto shared = part(linePoints(), { line(1, 2, 0, 0, { 1, 2 }), line(2, 3, 0, 0, { 2 }) });
    // Both lines name attribute 2, and the first also names 1, which holds B. Once the first line
    // and attribute 1 are gone, Z moves from 2 to 1 and the remaining line must follow.
    shared.setAttributes({ { 1, attribute(1, 18, { "x", "B", "0" }) }, { 2, attribute(2, 18, { "y", "Z", "0" }) } });
    const auto kept = removeElementsAndContoursWithAttributes(drawing({ shared }), { "B" });
    const auto& k = firstPart(kept);
    ASSERT_EQ(k.getElements().size(), 1u);
    EXPECT_EQ(numbersOf(*k.getElements()[0]), (std::vector<std::int32_t> { 1 }));
    EXPECT_EQ(k.getAttributes().at(1)->getValues()[1], "Z");

    // A contour's second element list follows the renumbering; a reference to a deleted attribute goes.
    auto second = part(linePoints(), { line(1, 2, 0, 0, { 1 }) });
    second.setAttributes({ { 1, attribute(1, 18, { "x", "B", "0" }) }, { 2, attribute(2, 18, { "y", "Z", "0" }) } });
    auto withSecond = std::make_shared<TnGeo::TcContour>();
    withSecond->setNumber(3);
    withSecond->setElements({ line(2, 3) });
    // B is named in the second list only, which does not delete the contour. The reference to 1 is
    // dropped and 2 becomes 1; Z stays although no other list uses it.
    withSecond->setSecondElements({ line(3, 4, 0, 0, { 1, 2 }) });
    second.setContours({ withSecond });
    const auto renumbered = removeElementsAndContoursWithAttributes(drawing({ second }), { "B" });
    const auto& r = firstPart(renumbered);
    EXPECT_TRUE(r.getElements().empty());
    ASSERT_EQ(r.getContours().size(), 1u);
    EXPECT_EQ(numbersOf(*r.getContours()[0]->getSecondElements()[0]), (std::vector<std::int32_t> { 1 }));
    EXPECT_EQ(r.getAttributes().at(1)->getValues()[1], "Z");

    // Names are compared exactly, and only attributes with three values match.
    auto other = part(linePoints(), { line(1, 2, 0, 0, { 1 }) });
    other.setAttributes({ { 1, attribute(1, 18, { "x", "b", "0" }) } });
    EXPECT_EQ(firstPart(removeElementsAndContoursWithAttributes(drawing({ other }), { "B" })).getElements().size(), 1u);
    other.setAttributes({ { 1, attribute(1, 18, { "x", "B" }) } });
    EXPECT_EQ(firstPart(removeElementsAndContoursWithAttributes(drawing({ other }), { "B" })).getElements().size(), 1u);
}

} // namespace
} // namespace nkgeo::d2
