// Tube profile geometry: its JSON text in tube profile rows, reading that text
// back, the script value form and the display text.
#include "api/tubeprofilegeometry.h"

#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace kelo::api;
using Rectangular = TubeProfileGeometryContent<TubeProfileGeometryType::rectangular>;
using Circular = TubeProfileGeometryContent<TubeProfileGeometryType::circular>;

TEST(TubeProfileGeometry, JsonText)
{
    // The comparison is on the exact text: keys in alphabetical order, no spaces, whole numbers
    // without a decimal point, and a version inside the content. Any change in the writer's format
    // shows up here.
    EXPECT_EQ(tubeProfileGeometryToJson(Rectangular { 40, 20, 2 }).toStdString(),
        R"({"content":{"dimY":40,"dimZ":20,"serialization_version":0,"thickness":2},"type":"rectangular"})");
    EXPECT_EQ(tubeProfileGeometryToJson(Circular { 15, 1.5 }).toStdString(),
        R"({"content":{"outerRadius":15,"serialization_version":0,"thickness":1.5},"type":"circular"})");
}

TEST(TubeProfileGeometry, ReadingJsonText)
{
    // The first entry is the text as written. The second shows what may differ: key order, 40.0
    // for 40, unknown keys and no version. The refused ones have a type that is unknown, in other
    // case or missing, an array around the object, content that is missing or not an object, or a
    // field that is missing or of the wrong kind. An absent version is accepted, but one that is
    // an object is not.
    const std::pair<const char*, std::optional<TubeProfileGeometry>> cases[] = {
        { R"({"content":{"dimY":40,"dimZ":20,"serialization_version":0,"thickness":2},"type":"rectangular"})",
            Rectangular { 40, 20, 2 } },
        { R"({"type":"rectangular","content":{"dimY":40.0,"dimZ":20,"thickness":2,"x":1},"y":2})",
            Rectangular { 40, 20, 2 } },
        { R"({"type":"circular","content":{"outerRadius":15,"thickness":1.5}})", Circular { 15, 1.5 } },
        { R"({"type":"Rectangular","content":{"dimY":40,"dimZ":20,"thickness":2}})", std::nullopt },
        { R"({"type":"","content":{"dimY":40,"dimZ":20,"thickness":2}})", std::nullopt },
        { R"([{"type":"circular","content":{"outerRadius":15,"thickness":1.5}}])", std::nullopt },
        { R"({"content":{"outerRadius":15,"thickness":1.5}})", std::nullopt },
        { R"({"type":"circular"})", std::nullopt },
        { R"({"type":"circular","content":15})", std::nullopt },
        { R"({"type":"circular","content":{"outerRadius":15}})", std::nullopt },
        { R"({"type":"circular","content":{"outerRadius":[],"thickness":1.5}})", std::nullopt },
        { R"({"type":"circular","content":{"serialization_version":{},"outerRadius":15,"thickness":1.5}})",
            std::nullopt },
        { "no JSON", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [json, expected] : cases) {
        // A refused text gives an empty optional and must not throw, since an exception would fail
        // the test at that entry.
        EXPECT_EQ(tubeProfileGeometryFromJson(QString::fromUtf8(json)), expected) << json;
    }
}

TEST(TubeProfileGeometry, FromOutline)
{
    // The flag selects the shape. Without it the first two numbers are the two side lengths, and
    // the last is the thickness in either case.
    EXPECT_EQ(tubeProfileGeometryFromOutline(40, 20, false, 2), TubeProfileGeometry(Rectangular { 40, 20, 2 }));
    // For a circle the first number is taken as the outer radius as it stands, without halving.
    // The second has no meaning then; 99 is there to show that it is ignored.
    EXPECT_EQ(tubeProfileGeometryFromOutline(15, 99, true, 1.5), TubeProfileGeometry(Circular { 15, 1.5 }));
}

TEST(TubeProfileGeometry, ScriptValueHasNoVersion)
{
    // The script API's output configuration writes no class versions of records.
    using ScriptOut = nkqtbase::QVariantOutputArchive<nkqtbase::SharedPtrReferencer<>, nkqtbase::detail::AlwayFalseImpl,
        nkqtbase::detail::AlwayFalseImpl, nkqtbase::detail::AlwayFalseImpl, false, false>;
    QVariant tree;
    {
        // The archive writes into the tree and lives in a block of its own, so it is destroyed
        // before the tree is read.
        ScriptOut archive(tree);
        archive(TubeProfileGeometry(Circular { 15, 1.5 }));
    }
    // Unlike the JSON text, the content has no serialization_version entry, so the map has just
    // the two dimensions. They are written as 15.0 and 1.5 so that the expected variants hold
    // doubles.
    const QVariantMap expected { { "type", "circular" },
        { "content", QVariantMap { { "outerRadius", 15.0 }, { "thickness", 1.5 } } } };
    EXPECT_EQ(tree.toMap(), expected);
}

TEST(TubeProfileGeometry, DisplayText)
{
    // Lengths are shown with one decimal even when they are whole: 40 becomes 40.0. The thickness
    // comes last, after the sides or the radius.
    EXPECT_EQ(tubeProfileGeometryDisplayText(Rectangular { 40, 20, 2 }).toStdString(), "rectangle-40.0x20.0x2.0");
    EXPECT_EQ(tubeProfileGeometryDisplayText(Circular { 15, 1.5 }).toStdString(), "circle-15.0x1.5");
    // The values are rounded and not cut off: 25.44 becomes 25.4, and 3.06 becomes 3.1.
    EXPECT_EQ(tubeProfileGeometryDisplayText(Circular { 25.44, 3.06 }).toStdString(), "circle-25.4x3.1");
}

} // namespace
