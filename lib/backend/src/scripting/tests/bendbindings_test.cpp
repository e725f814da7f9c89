// Bend and die records as scripts write them: die selection queries, bend
// lines, affect distances, die choices with their versions, and the legacy
// attachments of article attributes.
#include "apireadonlyvector.h"
#include "bendarguments.h"
#include "benddiechoiceforms.h"
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "legacyattachment.h"
#include "toqvariant.h"

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/scripting/conversionexception.h>

#include <QJSEngine>

#include <gtest/gtest.h>

#include <string>

namespace {

using kelo::backend::ApiReadonlyVector;
using kelo::backend::detail::ConversionException;
using kelo::backend::detail::fromQVariant;

// The value a script hands over, as the engine converts it.
QVariant script(const char* literal)
{
    // One engine serves every call in the process, made at the first one, so anything a literal
    // assigned to a global would still be there for later tests.
    static QJSEngine engine;
    // The parentheses make a text that starts with a brace parse as an object literal, not as a
    // block. evaluate() doesn't throw on a syntax error but returns an error value, so a mistyped
    // literal shows up as a failed conversion.
    return engine.evaluate(QStringLiteral("(") + QString::fromUtf8(literal) + QStringLiteral(")")).toVariant();
}

// Turns the outcome of a conversion into text a test can compare: the type named by the exception,
// or "loaded" where none was thrown. Only ConversionException is caught, so any other exception
// still fails the test. For a list type the name is that of the whole list, even where one element
// was at fault.
template <class T> std::string failureOf(const char* literal)
{
    try {
        (void)fromQVariant<T>(script(literal));
    } catch (const ConversionException& e) {
        return kelo::backend::detail::demangledTypeName(e.typeName());
    }
    return "loaded";
}

TEST(BendBindings, DieSelectorQuery)
{
    // The extra "comment" key must not hinder loading: keys the query doesn't know are passed
    // over.
    const auto q = fromQVariant<kelo::backend::DieSelector::Query>(
        script(R"({"thickness": 2, "bendAngle": 1.5707963, "maxOpeningWidth": 24, "comment": "x"})"));
    EXPECT_EQ(q.thickness, 2.0);
    EXPECT_EQ(q.bendAngle, 1.5707963);
    EXPECT_EQ(q.maxOpeningWidth, 24.0);
    // A list stands for its first element.
    EXPECT_EQ(fromQVariant<kelo::backend::DieSelector::Query>(
                  script(R"([{"thickness": 3, "bendAngle": 1, "maxOpeningWidth": 8}])"))
                  .thickness,
        3.0);
    // A missing maxOpeningWidth fails the conversion; it isn't filled in with a default.
    EXPECT_EQ(failureOf<kelo::backend::DieSelector::Query>(R"({"thickness": 2, "bendAngle": 1})"),
        "kelo::backend::DieSelector::Query");
}

TEST(BendBindings, BendLinesAndAffectDistances)
{
    using Lines = ApiReadonlyVector<kelo::backend::BendLineData>;
    // No object here carries a serialization_version, at any level, and the angle is negative:
    // both must load.
    const auto lines = fromQVariant<Lines>(script(R"([{"constructedInnerRadius": 1, "resultingInnerRadius": 1.5,
        "bendAngle": -1.5, "bendDescriptor": 2, "segments": [{"type": "line",
        "content": {"from": {"entries": [0, 0]}, "to": {"entries": [0, 40]}}}]}])"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].bendDescriptor, 2u);
    EXPECT_EQ(lines[0].segments.size(), 1u);
    // Not a list: a conversion error, not an empty list.
    EXPECT_EQ(
        failureOf<Lines>(R"({"bendDescriptor": 1})"), "kelo::backend::ApiReadonlyVector<kelo::backend::BendLineData>");
    // The descriptor is a bare number.
    EXPECT_NE(failureOf<Lines>(R"([{"constructedInnerRadius": 1, "resultingInnerRadius": 1, "bendAngle": 1,
        "bendDescriptor": {"value": 3}, "segments": []}])"),
        "loaded");

    using Distances = ApiReadonlyVector<kelo::backend::BendDieAffectDistanceEntry>;
    // The first entry states version 0 and the second states none, and both load from the same
    // list.
    const auto distances
        = fromQVariant<Distances>(script(R"([{"bendDescriptor": -1, "affectDistance": 12.5, "serialization_version": 0},
        {"bendDescriptor": 4, "affectDistance": 3}])"));
    ASSERT_EQ(distances.size(), 2u);
    // The descriptor is signed here, so -1 must come back as -1, unlike the unsigned one of a bend
    // line above.
    EXPECT_EQ(distances[0].bendDescriptor, -1);
    EXPECT_EQ(distances[1].affectDistance, 3.0);
    EXPECT_EQ(failureOf<Distances>(R"([{"bendDescriptor": 1}])"),
        "kelo::backend::ApiReadonlyVector<kelo::backend::BendDieAffectDistanceEntry>");
}

TEST(BendBindings, DieChoicesRoundTripAndFollowTheFirstVersion)
{
    using Map = ApiReadonlyVector<kelo::DieChoiceMapEntry>;
    // The numbers all differ from one another and from zero, so a field that is swapped or dropped
    // on the way shows in the comparison.
    kelo::DieChoiceMapEntry entry;
    entry.bendDescriptor = 3;
    entry.bendDieChoice.roundDeduction = 1.25;
    entry.bendDieChoice.innerRadius = 2.4;
    entry.bendDieChoice.upperDieGroupId = "U1";
    entry.bendDieChoice.lowerDieGroupId = "L1";
    entry.bendDieChoice.thickness = 2.0;
    entry.bendDieChoice.type = kelo::BendDieChoiceType::neutralAxis;
    entry.bendDieChoice.sharpDeduction = 0.75;
    // The entry is written twice because the first element's version governs the whole list: the
    // second one shows that later elements keep their sharp deduction too.
    const kelo::DieChoiceMap written { entry, entry };
    const QVariant value = kelo::backend::detail::toQVariant(written);
    const auto read = fromQVariant<Map>(value);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.values(), written);
    EXPECT_EQ(read[1].bendDieChoice.sharpDeduction, 0.75);
    // Checks the written form itself, which a round trip alone would not: a change made to both
    // writer and reader would still compare equal. The type is written by name, not as a number.
    const auto first = value.toList().first().toMap();
    EXPECT_EQ(first.value("bendDescriptor").toUInt(), 3u);
    EXPECT_EQ(first.value("bendDieChoice").toMap().value("type").toString(), "neutralAxis");

    // Left without its closing brace on purpose: each use appends further keys, or none, and then
    // closes both the choice and its entry.
    const char* choice = R"({"baseClass": {"roundDeduction": 1, "innerRadius": 2}, "upperDieGroupId": "U",
        "lowerDieGroupId": "L", "thickness": 2, "type": "database")";
    // Version 1 of the first choice: no sharp deduction, for every element.
    const auto old = fromQVariant<Map>(script((std::string("[{\"bendDescriptor\": 0, \"bendDieChoice\": ") + choice
        + ", \"serialization_version\": 1}}, {\"bendDescriptor\": 1, \"bendDieChoice\": " + choice
        + ", \"serialization_version\": 2, \"sharpDeduction\": 9}}]")
                                                  .c_str()));
    ASSERT_EQ(old.size(), 2u);
    // The second element states version 2 and a deduction of 9, yet reads as 0, since version 1 of
    // the first element is applied to it as well.
    EXPECT_EQ(old[1].bendDieChoice.sharpDeduction, 0.0);
    // Without a version the newest form needs the sharp deduction.
    EXPECT_NE(failureOf<Map>((std::string("[{\"bendDescriptor\": 0, \"bendDieChoice\": ") + choice + "}}]").c_str()),
        "loaded");
    // The unnamed oldest deduction cannot come from a script value.
    EXPECT_NE(failureOf<Map>(R"([{"bendDescriptor": 0, "bendDieChoice": {"baseClass": {"roundDeduction": 1,
        "innerRadius": 2, "serialization_version": 0}, "upperDieGroupId": "U", "lowerDieGroupId": "L",
        "thickness": 2, "type": "database", "sharpDeduction": 0}}])"),
        "loaded");
    EXPECT_NE(failureOf<Map>(R"([{"bendDescriptor": 0, "bendDieChoice": {"baseClass": {"roundDeduction": 1,
        "innerRadius": 2}, "upperDieGroupId": "U", "lowerDieGroupId": "L", "thickness": 2, "type": "Database",
        "sharpDeduction": 0}}])"),
        "loaded");
    // Names are exact: the same entry with "database" loads.
    EXPECT_EQ(failureOf<Map>(R"([{"bendDescriptor": 0, "bendDieChoice": {"baseClass": {"roundDeduction": 1,
        "innerRadius": 2}, "upperDieGroupId": "U", "lowerDieGroupId": "L", "thickness": 2, "type": "database",
        "sharpDeduction": 0}}])"),
        "loaded");
}

TEST(BendBindings, DieTableRowsReadAsTheirTablesDo)
{
    using DeductionRows = ApiReadonlyVector<kelo::rowapi::Row<kelo::rowapi::Type::bendDeduction>>;
    const auto table = std::get<kelo::rowapi::Rows<kelo::rowapi::Type::bendDeduction>>(
        kelo::defaultTable(kelo::rowapi::Type::bendDeduction));
    // With an empty table the comparisons below would hold without reading a single row.
    ASSERT_FALSE(table.empty());
    const auto read = fromQVariant<DeductionRows>(kelo::backend::detail::toQVariant(table));
    ASSERT_EQ(read.size(), table.size());
    // Compares the written forms of both sides, so a field the writer left out would not be
    // noticed here.
    EXPECT_EQ(kelo::backend::detail::toQVariant(read.values()), kelo::backend::detail::toQVariant(table));
    // The expected text holds the enumerator's number, so adding or moving a table type ahead of
    // it changes this string, and likewise the one below.
    EXPECT_EQ(failureOf<DeductionRows>("[{}]"),
        "kelo::backend::ApiReadonlyVector<kelo::rowapi::Row<(kelo::rowapi::Type)26> >");
    EXPECT_EQ(failureOf<ApiReadonlyVector<kelo::rowapi::Row<kelo::rowapi::Type::upperDieGroup>>>("[{}]"),
        "kelo::backend::ApiReadonlyVector<kelo::rowapi::Row<(kelo::rowapi::Type)24> >");
}

TEST(BendBindings, LegacyAttachmentsFollowTheFirstVersion)
{
    using Attachments = std::vector<kelo::legacy::Attachment>;
    // Version 0 carried bytes; the text ends at the first zero byte.
    const auto old = fromQVariant<Attachments>(script(R"([
        {"serialization_version": 0, "name": "a.txt", "data": new Uint8Array([104, 105, 0, 120]).buffer},
        {"serialization_version": 1, "name": "b.txt", "data": "caf\u00e9"}])"));
    ASSERT_EQ(old.size(), 2u);
    // The bytes are 104, 105, 0, 120: "hi" is kept, and the 120 after the zero is dropped.
    EXPECT_EQ(old[0].data, "hi");
    EXPECT_EQ(old[1].data, QString::fromUtf8("caf\xc3\xa9"));
    const auto current = fromQVariant<Attachments>(script(R"([{"name": "a", "data": "Zm9v"}])"));
    ASSERT_EQ(current.size(), 1u);
    // Without a version the data is text taken as it stands, with no decoding.
    EXPECT_EQ(current[0].data, "Zm9v");
    // A lone object isn't taken as a list of one, and an entry without data isn't given an empty
    // text.
    EXPECT_NE(failureOf<Attachments>(R"({"name": "a"})"), "loaded");
    EXPECT_NE(failureOf<Attachments>(R"([{"name": "a"}])"), "loaded");
}

} // namespace
