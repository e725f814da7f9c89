/*
 * Exercises the way from a Scene to a GEO drawing and to its written text. Small helpers build
 * outlines, styles and z values; the tests put them into a Scene, call createGeo, createGeoText,
 * createSceneParts or partPoints, and compare the resulting header, parts, contours, bendings and
 * attributes with literal values. The z value matters throughout, because it and not the order of
 * insertion decides how parts are sorted. Two tests go on to readGeo, so that the written text is
 * also shown to be readable.
 */
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/elements.h>
#include <tngeo/part.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <numbers>
#include <regex>

namespace nkgeo::d2 {
namespace {

using scene::Color;

// With positive w and h the corners run counter-clockwise from the lower left, and each side
// starts at the very point where the previous one ends. The last side returns to (x, y), so moving
// the end of back() is enough to open the outline.
Path rectangle(double x, double y, double w, double h)
{
    const Point2d a { x, y }, b { x + w, y }, c { x + w, y + h }, d { x, y + h };
    return Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) };
}

scene::Style styled(Color colour, scene::StrokeStyle stroke = scene::StrokeStyle::continuous)
{
    scene::Style style;
    style.strokeColor = colour;
    style.strokeStyle = stroke;
    return style;
}

// Leaves all object data but the z value at its default. Tests use it to fix the sequence of parts
// and contours that they then address by index.
scene::ObjectData at(double z)
{
    scene::ObjectData data;
    data.zValue = z;
    return data;
}

// The net area is 10 * 10 - 2 * 2 = 96. Both rings come out of rectangle() counter-clockwise, so
// the orientation is normalised once both are in place.
InnerOuterPolygon squareWithHole()
{
    InnerOuterPolygon region;
    region.outerPolygon = Polygon(rectangle(0, 0, 10, 10));
    region.innerPolygons.push_back(Polygon(rectangle(4, 4, 2, 2)));
    region.normalizeOrientation();
    return region;
}

// Returns a reference into the drawing, so the caller must keep geo alive while using it. The size
// check is an EXPECT because ASSERT macros need a function returning void; the drawing must
// therefore hold at least one part.
const TnGeo::TiPart& onlyPart(const std::shared_ptr<GeoLocal>& geo)
{
    EXPECT_EQ(geo->geoFile->getParts().size(), 1u);
    return *geo->geoFile->getParts().front();
}

TEST(CreateGeo, SceneWithoutClosedOutlineGivesNothing)
{
    // Has to exist before the conversions run, since it is what their error messages are read
    // from.
    kelo::testing::LogCapture log;
    Scene scene;
    scene.add(Segment(Point2d { 0, 0 }, Point2d { 1, 0 }), {}, {});
    scene.add(Text { "A", Point2d { 0, 0 } }, {}, {});
    EXPECT_FALSE(createGeo(scene));
    EXPECT_EQ(createGeoText(scene), "");
    // The same message appears twice: once from createGeo and once from createGeoText, which
    // reports the failure as an empty string.
    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> { "No part found in scene.", "No part found in scene." }));
}

TEST(CreateGeo, HeaderAndPartOfARectangle)
{
    Scene scene;
    scene.sceneData.identifier = "P-1";
    scene.sceneData.comment = "c";
    // Placed away from the origin on purpose: the rectangle spans (5, 5) to (15, 25), but box and
    // centroid below are expected relative to its lower left corner, giving (10, 20) as maximum
    // and (5, 10) as centroid.
    scene.add(Polygon(rectangle(5, 5, 10, 20)), styled(Color::black), {});
    const auto geo = createGeo(scene);
    ASSERT_TRUE(geo);
    const auto& header = (*geo)->geoFile->getHeader();
    EXPECT_DOUBLE_EQ(header.getVersion(), 1.03);
    EXPECT_EQ(header.getMinPoint(), (TnGeo::TcPoint { 0, 0, 0 }));
    EXPECT_EQ(header.getMaxPoint(), (TnGeo::TcPoint { 10, 20, 0 }));
    // The header's area is the sum of the parts' net areas, also for a plain polygon.
    EXPECT_DOUBLE_EQ(header.getArea(), 200.0);
    EXPECT_EQ(header.getInteger2(), 1);
    EXPECT_DOUBLE_EQ(header.getReal3(), 0.001);
    EXPECT_EQ(header.getInteger5(), 1);
    EXPECT_EQ(header.getPartCount(), 1);
    EXPECT_EQ(header.getIdentifier(), "P-1");
    EXPECT_EQ(header.getComment(), "c");
    const auto& part = onlyPart(*geo);
    EXPECT_EQ(part.getTechnology(), "LASER");
    EXPECT_DOUBLE_EQ(part.getArea(), 200.0);
    EXPECT_EQ(part.getCentroid(), (TnGeo::TcPoint { 5, 10, 0 }));
    EXPECT_EQ(part.getContourCount(), 1);
    ASSERT_EQ(part.getContours().size(), 1u);
    const auto& contour = *part.getContours()[0];
    EXPECT_EQ(contour.getNumber(), 1);
    EXPECT_EQ(contour.getType(), 24);
    EXPECT_EQ(contour.getInteger4(), 0);
    EXPECT_EQ(contour.getNormal(), (TnGeo::TcPoint { 0, 0, 1 }));
    EXPECT_EQ(contour.getElements().size(), 4u);
    // Four sides have eight end points, but neighbours share their corner, so the table holds four
    // entries.
    EXPECT_EQ(part.getPoints().size(), 4u);
    EXPECT_TRUE(part.getAttributes().empty());
}

TEST(CreateGeo, RegionWithHoleAndNumberedOpenContours)
{
    Scene scene;
    // The z values 0, 1 and 2 keep region, marking and element in the sequence in which the
    // contours are checked by index.
    scene.add(squareWithHole(), styled(Color::black), at(0));
    scene.add(Segment(Point2d { 1, 1 }, Point2d { 3, 1 }), styled(Color::yellow), at(1));
    scene.add(Path { Segment(Point2d { 1, 8 }, Point2d { 2, 8 }), Segment(Point2d { 2, 8 }, Point2d { 2, 9 }),
                  Segment(Point2d { 2, 9 }, Point2d { 3, 9 }) },
        styled(Color::red, scene::StrokeStyle::dashed), at(2));
    const auto geo = createGeo(scene);
    ASSERT_TRUE(geo);
    EXPECT_DOUBLE_EQ((*geo)->geoFile->getHeader().getArea(), 96.0);
    const auto& part = onlyPart(*geo);
    EXPECT_DOUBLE_EQ(part.getArea(), 96.0);
    ASSERT_EQ(part.getContours().size(), 4u);
    struct Expected {
        int number, type, i3, i4, i5;
    };
    // Contours are numbered from 1 through the whole part: outer outline, hole, marking, element.
    // Type 24 goes with the closed ones and 25 with the open ones. The fourth column also counts
    // 1, 2, 3 but leaves out the hole, which has 0.
    const Expected expected[] = { { 1, 24, 0, 1, 0 }, { 2, 24, 1, 0, 1 }, { 3, 25, 0, 2, 1 }, { 4, 25, 0, 3, 1 } };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& c = *part.getContours()[i];
        EXPECT_EQ(c.getNumber(), expected[i].number) << i;
        EXPECT_EQ(c.getType(), expected[i].type) << i;
        EXPECT_EQ(c.getInteger3(), expected[i].i3) << i;
        EXPECT_EQ(c.getInteger4(), expected[i].i4) << i;
        EXPECT_EQ(c.getInteger5(), expected[i].i5) << i;
    }
    // The hole's normal points against that of the outer outline, which is (0, 0, 1) for the plain
    // rectangle above.
    EXPECT_EQ(part.getContours()[1]->getNormal(), (TnGeo::TcPoint { 0, 0, -1 }));
    // The marking carries the marking attribute, the element none.
    ASSERT_EQ(part.getAttributes().size(), 1u);
    // The attribute table is keyed by number, starting at 1. The marking's line below refers to
    // this entry by the same number instead of holding the values itself.
    const auto& mark = *part.getAttributes().at(1);
    EXPECT_EQ(mark.getType(), 18);
    EXPECT_EQ(mark.getValues(), (std::vector<std::string> { "MARK", "PROCESS_TYPE", "0" }));
    const auto& marking = *part.getContours()[2]->getElements().at(0);
    EXPECT_EQ(marking.getColor(), 3);
    EXPECT_EQ(marking.getAttributeNumbers(), (std::vector<std::int32_t> { 1 }));
    // An open line encloses no area, so its normal is the zero vector and not a unit vector along
    // z.
    EXPECT_EQ(part.getContours()[2]->getNormal(), (TnGeo::TcPoint { 0, 0, 0 }));
    const auto& element = part.getContours()[3]->getElements();
    // The three joined segments of the path stay together in one contour; they are not split into
    // a contour per segment.
    ASSERT_EQ(element.size(), 3u);
    EXPECT_EQ(element[0]->getColor(), 2);
    EXPECT_EQ(element[0]->getLineType(), 1);
    EXPECT_TRUE(element[0]->getAttributeNumbers().empty());
}

TEST(CreateGeo, ArcsCirclesAndColours)
{
    Scene scene;
    scene.add(Polygon(rectangle(0, 0, 20, 20)), styled(Color::closedContour), {});
    const Point2d c { 10, 10 };
    // A full circle of its own would be a part: as a group member it is a marking.
    scene.add(Group { { Segment(Point2d { 12, 10 }, Point2d { 12, 10 }, c, Segment::Type::arcCcw) } },
        styled(Color::engraving), at(1));
    // Half a turn of radius 3 about (10, 10), run clockwise. The direction must come out as -1,
    // and the colour falls to code 0.
    scene.add(
        Segment(Point2d { 13, 10 }, Point2d { 7, 10 }, c, Segment::Type::arcCw), styled(Color::saddlebrown), at(2));
    const auto geo = createGeo(scene);
    ASSERT_TRUE(geo);
    const auto& part = onlyPart(*geo);
    ASSERT_EQ(part.getContours().size(), 3u);
    EXPECT_EQ(part.getContours()[0]->getElements()[0]->getColor(), 1);
    // A full-circle marking is a closed contour with one circle element.
    const auto& circleContour = *part.getContours()[1];
    EXPECT_EQ(circleContour.getType(), 24);
    // The same value as for the hole in the region test; the outer outline has 0 there.
    EXPECT_EQ(circleContour.getInteger3(), 1);
    // Elements are held through their base type, so the cast also checks which kind was written.
    // The ASSERT that follows keeps a failed cast from being dereferenced.
    const auto* circle = dynamic_cast<const TnGeo::TiCircleElement*>(circleContour.getElements().at(0).get());
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->getRadius(), 2.0);
    // The circle stores the number of its centre in the part's point table, not the coordinates,
    // so the position has to be looked up.
    EXPECT_EQ(part.getPoints().at(circle->getCenterPoint()), (TnGeo::TcPoint { 10, 10, 0 }));
    const auto* arc = dynamic_cast<const TnGeo::TiArcSegment*>(part.getContours()[2]->getElements().at(0).get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->getDirection(), -1);
    EXPECT_EQ(arc->getColor(), 0);
    EXPECT_EQ(geoColorCode(Color::bendLine), 4);
    // Engraving gets code 3, the one the yellow marking line carries in the region test.
    EXPECT_EQ(geoColorCode(Color::engraving), 3);
    EXPECT_EQ(geoColorCode(Color::violet), 6);
    EXPECT_EQ(geoColorCode(Color::magenta), 7);
}

TEST(CreateGeo, MaterialThicknessAndDate)
{
    // The time zone is set for the whole process and stays set for tests that run later in it.
    // tzset() makes the C library take over the new value before a date is formed.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* material;
        double thickness;
        const char* headerMaterial;
        double headerThickness;
    };
    // The code behind the dash is the thickness times 10 plus 0.5, cut to an integer and padded to
    // two digits: 0.8 gives 8.5 and so 08, 0.04 gives 0.9 and so 00, -1 gives -9.5 and so -9. Only
    // the exact name 1.0038 becomes St37, as 1.00380 shows, and an empty material gets no code at
    // all. A negative thickness still enters the code but is 0 in the header.
    const Case cases[] = {
        { "1.0038", 1.5, "St37-15", 1.5 },
        { "1.00380", 1.5, "1.00380-15", 1.5 },
        { "", 1.5, "", 1.5 },
        { "1.4301", 0.8, "1.4301-08", 0.8 },
        { "1.0038", 12, "St37-120", 12 },
        { "X", 0.04, "X-00", 0.04 },
        { "X", 0.05, "X-01", 0.05 },
        { "X", -1, "X--9", 0 },
        { "X", -0.06, "X-00", 0 },
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.sceneData.material = c.material;
        scene.sceneData.thickness = c.thickness;
        scene.add(Polygon(rectangle(0, 0, 1, 1)), {}, {});
        const auto geo = createGeo(scene);
        ASSERT_TRUE(geo);
        const auto& header = (*geo)->geoFile->getHeader();
        EXPECT_EQ(header.getMaterial(), c.headerMaterial) << c.material << " " << c.thickness;
        EXPECT_DOUBLE_EQ(header.getThickness(), c.headerThickness);
        // The part keeps the material as the scene gave it, so 1.0038 is expected here while the
        // header says St37-15.
        EXPECT_EQ(onlyPart(*geo).getTechnologyInfo().at("WERKSTOFF"), c.material);
        // regex_match must cover the whole string. Only the digit pattern is compared, because the
        // value depends on the day of the run.
        EXPECT_TRUE(std::regex_match(header.getDate(), std::regex(R"(\d\d\.\d\d\.\d{4})"))) << header.getDate();
    }
    // A thickness from a script may be any number: a code beyond every
    // integer type is written with all its digits.
    Scene thick;
    thick.sceneData.material = "X";
    thick.sceneData.thickness = 1e300;
    thick.add(Polygon(rectangle(0, 0, 1, 1)), {}, {});
    const auto geo = createGeo(thick);
    ASSERT_TRUE(geo);
    const std::string material = (*geo)->geoFile->getHeader().getMaterial();
    EXPECT_EQ(material, fmt::format("X-{:.0f}", 1e300 * 10.0 + 0.5));
    // Two characters for the prefix and 302 digits, since 1e300 * 10 is about 1e301, a one
    // followed by 301 zeros. At this size adding 0.5 no longer changes the double.
    EXPECT_EQ(material.size(), 2u + 302u);
}

TEST(CreateGeo, Bendings)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        double bendAngle;
        double angle;
        int i1, i2, i3;
        double real2;
    };
    // The written angle is 180 degrees less the size of the bend, with the sign of the bend: 160
    // gives 20, -175 gives -5. The cases ending at 20 degrees or less also expect the integers 1,
    // 3, 1 and a real value of 30 that follows the sign; those at 90 and above expect zeros.
    const Case cases[] = {
        { pi / 2, 90, 0, 0, 0, 0 },
        { -pi / 2, -90, 0, 0, 0, 0 },
        { pi / 6, 150, 0, 0, 0, 0 },
        { 0, 180, 0, 0, 0, 0 },
        { 160 * pi / 180, 20, 1, 3, 1, 30 },
        { -175 * pi / 180, -5, 1, 3, 1, -30 },
        { pi, 0, 1, 3, 1, 30 },
        { -pi, -0.0, 1, 3, 1, -30 },
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.add(Polygon(rectangle(0, 0, 10, 10)), {}, {});
        scene::ObjectData data;
        data.bendAngle = c.bendAngle;
        data.innerRadius = 2;
        data.sharpDeduction = 0.5;
        data.upperDieGroup = "U";
        data.lowerDieGroup = "L";
        // A group holding a straight line in the bend line colour is what becomes a bending. The
        // line crosses the square from edge to edge, and the bend values travel in the object
        // data.
        scene.add(Group { { Segment(Point2d { 5, 0 }, Point2d { 5, 10 }) } }, styled(Color::bendLine), data);
        const auto geo = createGeo(scene);
        ASSERT_TRUE(geo);
        const auto& bendings = onlyPart(*geo).getBendings();
        ASSERT_EQ(bendings.size(), 1u);
        const auto& b = *bendings[0];
        EXPECT_NEAR(b.getAngle(), c.angle, 1e-9) << c.bendAngle;
        // A comparison by distance cannot tell 0.0 from -0.0. The sign bit can, and it is what
        // separates a bend of pi from one of -pi.
        EXPECT_EQ(std::signbit(b.getAngle()), std::signbit(c.angle)) << c.bendAngle;
        EXPECT_EQ(b.getInteger1(), c.i1);
        EXPECT_EQ(b.getInteger2(), c.i2);
        EXPECT_EQ(b.getInteger3(), c.i3);
        EXPECT_EQ(b.getReal2(), c.real2);
        EXPECT_EQ(b.getReal3(), 2);
        EXPECT_EQ(b.getReal5(), 0.5);
        EXPECT_EQ(b.getText1(), "U");
        EXPECT_EQ(b.getText2(), "L");
        ASSERT_EQ(b.getElements().size(), 1u);
        EXPECT_EQ(b.getElements()[0]->getColor(), 4);
    }
}

TEST(SceneParts, OrderAndAssignment)
{
    Scene scene;
    // The ids follow insertion, the parts follow z: the square at x = 0 is added second but has z
    // 0, so it becomes parts[0] with id 1.
    scene.add(Polygon(rectangle(100, 0, 10, 10)), {}, at(1)); // id 0
    scene.add(Polygon(rectangle(0, 0, 10, 10)), {}, at(0)); // id 1
    scene.add(Segment(Point2d { 105, 5 }, Point2d { 106, 5 }), styled(Color::red), at(0)); // inside the second part
    // A line that meets no part is not lost: it ends up as an element of the first part in sorted
    // order.
    scene.add(Segment(Point2d { 500, 5 }, Point2d { 501, 5 }), styled(Color::red), at(0)); // far from both
    scene.add(Segment(Point2d { 10, 5 }, Point2d { 20, 5 }), styled(Color::yellow), at(0)); // touches the first
    // A bare segment in this colour disappears, while the path in a bend colour on the next line
    // survives as an ordinary element.
    scene.add(Segment(Point2d { 1, 1 }, Point2d { 2, 2 }), styled(Color::green), at(0)); // dropped
    scene.add(Path { Segment(Point2d { 1, 1 }, Point2d { 2, 2 }) }, styled(Color::bendLineUp), at(0)); // kept
    scene.add(Group { { Segment(Point2d { 5, 0 }, Point2d { 5, 10 }) } }, styled(Color::bendLine), at(0));
    scene.add(Group { { Segment(Point2d { 5, 0 }, Point2d { 5, 10 }),
                  Segment(Point2d { 6, 0 }, Point2d { 6, 10 }, Point2d { 6, 5 }, Segment::Type::arcCw) } },
        styled(Color::bendLine), at(0)); // has an arc: dropped
    // Of the three members only the line is taken over. The closed polygon inside the group does
    // not become a part, which would otherwise raise the count to four.
    scene.add(Group { { Segment(Point2d { 1, 9 }, Point2d { 2, 9 }), Polygon(rectangle(1, 1, 1, 1)), Text {} } },
        styled(Color::red), at(0));
    // A path closed within 1e-4 forms a part; one open by 2e-4 does not.
    Path nearlyClosed = rectangle(200, 0, 5, 5);
    // Moves the end of the last side 0.00005 away from the start at (200, 0), half the tolerance.
    // The other path gets a gap of 0.0002, twice the tolerance.
    nearlyClosed.back().to = Point2d { 200, 0.00005 };
    Path open = rectangle(300, 0, 5, 5);
    open.back().to = Point2d { 300, 0.0002 };
    scene.add(nearlyClosed, {}, at(5));
    scene.add(open, {}, at(5));
    const auto parts = createSceneParts(scene);
    // The two squares and the nearly closed path; the latter has z 5 and so comes last.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].id, 1);
    EXPECT_EQ(parts[1].id, 0);
    EXPECT_EQ(parts[0].markings.size(), 1u);
    // The far line, the bend-coloured path, the red group's line and the open path.
    ASSERT_EQ(parts[0].elements.size(), 4u);
    EXPECT_EQ(parts[0].bendLineGroups.size(), 1u);
    EXPECT_EQ(parts[1].elements.size(), 1u);
    // Index 2 follows from the sequence far line, bend-coloured path, group member, open path.
    // std::get throws if another kind of object sits there. The member carries the group's red,
    // although the style was given to the group alone.
    const auto& member = std::get<Scene::Object<Segment>>(parts[0].elements[2]);
    EXPECT_EQ(member.style.strokeColor, Color::red);
    EXPECT_EQ(member.geometry.from, (Point2d { 1, 9 }));
    // The small gap is accepted as it is: no fifth segment is added to bridge it.
    EXPECT_EQ(parts[2].contour.outerPolygon.segments.size(), 4u);
}

TEST(SceneParts, PointTable)
{
    ScenePart part;
    part.contour.outerPolygon = Polygon(rectangle(0, 0, 10, 10));
    const auto points = partPoints(part);
    // Points are numbered from 1 by ascending x and then y, not along the outline: (0, 10) comes
    // before (10, 0) although the outline reaches it last.
    const TnGeo::PointTable expected { { 1, { 0, 0, 0 } }, { 2, { 0, 10, 0 } }, { 3, { 10, 0, 0 } },
        { 4, { 10, 10, 0 } } };
    EXPECT_EQ(points, expected);
    ScenePart circlePart;
    circlePart.contour.outerPolygon
        = Polygon(Path { Segment(Point2d { 3, 2 }, Point2d { 3, 2 }, Point2d { 2, 2 }, Segment::Type::arcCcw) });
    // A full circle contributes its centre (2, 2) alone; the point (3, 2) where it starts and ends
    // is not in the table.
    EXPECT_EQ(partPoints(circlePart), (TnGeo::PointTable { { 1, { 2, 2, 0 } } }));
}

TEST(CreateGeo, WrittenTextReadsBackToTheSameDrawing)
{
    Scene scene;
    scene.sceneData.material = "1.0038";
    scene.sceneData.thickness = 2;
    scene.add(squareWithHole(), {}, at(0));
    scene.add(Segment(Point2d { 1, 1 }, Point2d { 3, 1 }), styled(Color::yellow), at(1));
    scene::ObjectData bend;
    bend.bendAngle = std::numbers::pi / 2;
    scene.add(Group { { Segment(Point2d { 0, 2 }, Point2d { 10, 2 }) } }, styled(Color::bendLine), bend);
    const auto geo = createGeo(scene);
    ASSERT_TRUE(geo);
    const std::string text = writeGeo(*geo);
    // Converting the scene a second time must give the same text, so the result may not depend on
    // anything left over from the first run.
    EXPECT_EQ(createGeoText(scene), text);
    const auto back = readGeo(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(isEqual(*geo, *back));
    // Writing what was read must reproduce the text exactly, which catches a value that loses
    // digits or order on the way in or out.
    EXPECT_EQ(writeGeo(*back), text);
    const auto layered = geoToLayered(*back);
    ASSERT_TRUE(layered);
    // 4 + 4 contour sides, the marking and the bend line.
    ASSERT_EQ(layered->layeredPaths.size(), 10u);
    EXPECT_EQ(layered->layerToLayeredPathDescriptors[1].size(), 8u);
    EXPECT_EQ(layered->layerToLayeredPathDescriptors[6].size(), 1u); // open contours are drawn magenta
    // The bend line is found on the first of the bend layers, apart from the contour layers.
    EXPECT_EQ(layered->layerToLayeredPathDescriptors[33].size(), 1u);
}

// An object whose outline keeps no segment (a line from a point to itself,
// a closed path of such lines, an empty polygon) encloses nothing: it forms
// no part, and as an open element of another part it is written as an open
// contour, so that no part or contour without an outline reaches the file.
TEST(CreateGeo, ObjectsWithoutAnOutlineFormNoPart)
{
    // For an arc, equal ends mean a full circle; for a straight line they mean no extent at all.
    // The lambdas below capture this object by reference, so it has to outlive the table of cases.
    const Segment dot(Point2d { 3, 3 }, Point2d { 3, 3 });
    struct Case {
        const char* name;
        // A function and not an object, because the same thing is added to two scenes in turn and
        // its type differs from case to case.
        std::function<void(Scene&)> add;
    };
    const Case cases[] = {
        { "a line from a point to itself", [&](Scene& s) { s.add(dot, styled(Color::red), at(0)); } },
        { "a marking line from a point to itself", [&](Scene& s) { s.add(dot, styled(Color::yellow), at(0)); } },
        { "a closed path of such lines",
            [&](Scene& s) {
                s.add(Path { dot, dot }, styled(Color::red), at(0));
            } },
        { "an empty polygon", [](Scene& s) { s.add(Polygon(), styled(Color::red), at(0)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene alone;
        c.add(alone);
        EXPECT_TRUE(createSceneParts(alone).empty());
        const kelo::testing::LogCapture log;
        EXPECT_FALSE(createGeo(alone).has_value());
        EXPECT_EQ(createGeoText(alone), "");

        // Beside a real outline the object is at most an open element of its part.
        Scene beside;
        // The real outline has z 1 and the object z 0, so the object sorts first and would take
        // the place of the first part if it were wrongly accepted as one.
        beside.add(Polygon(rectangle(0, 0, 10, 10)), {}, at(1));
        c.add(beside);
        const auto parts = createSceneParts(beside);
        EXPECT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts.at(0).contour.outerPolygon.segments.size(), 4u);
        const auto geo = createGeo(beside);
        ASSERT_TRUE(geo.has_value());
        const auto& part = *(*geo)->geoFile->getParts().at(0);
        for (const auto& contour : part.getContours()) {
            EXPECT_FALSE(contour->getElements().empty());
            // A centroid computed over zero area or length would divide by zero, and the result
            // would no longer be finite.
            EXPECT_TRUE(std::isfinite(contour->getCentroid().x) && std::isfinite(contour->getCentroid().y));
            // Number 1 is the square itself. Whatever follows comes from the object without extent
            // and must be written as open.
            if (contour->getNumber() > 1) {
                EXPECT_EQ(contour->getType(), 25);
            }
        }
        EXPECT_TRUE(std::isfinite(part.getCentroid().x) && std::isfinite(part.getCentroid().y));
        const std::string text = createGeoText(beside);
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_TRUE(readGeo(std::string(text)).has_value());
    }
}

} // namespace
} // namespace nkgeo::d2
