// The row serialisation also serves cereal's own JSON archive, the form of the
// stored legacy tables: the class version as "cereal_class_version" in the
// first row, process types as numbers, the same version branches.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/rowserialization.h>

#include <QString>

#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Texts as the legacy records hold them: a node of their own around the
// UTF-8 text. The reader of legacy tables brings its own; this one only lets
// the rows pass through the archive here.
namespace cereal {

template <class Archive>
requires traits::is_text_archive<Archive>::value void CEREAL_SAVE_FUNCTION_NAME(Archive& ar, const QString& text)
{
    ar(text.toStdString());
}

template <class Archive>
requires traits::is_text_archive<Archive>::value void CEREAL_LOAD_FUNCTION_NAME(Archive& ar, QString& text)
{
    std::string utf8;
    ar(utf8);
    text = QString::fromStdString(utf8);
}

} // namespace cereal

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;

template <Type N> Rows<N> readJson(const std::string& json)
{
    std::istringstream stream(json);
    cereal::JSONInputArchive archive(stream);
    Rows<N> rows;
    archive(rows);
    return rows;
}

template <Type N> void expectRoundTrip()
{
    const auto rows = sampleRows<N>(2);
    std::ostringstream stream;
    {
        cereal::JSONOutputArchive archive(stream);
        archive(rows);
    }
    expectSameRows<N>(readJson<N>(stream.str()), rows, std::string(typeName(N)));
}

// The member kinds and the reordered and versioned layouts; the other types
// differ from these only in their member names.
TEST(UserTableCerealJson, RowsRoundTrip)
{
    expectRoundTrip<Type::process>();
    expectRoundTrip<Type::sheetModulus>();
    expectRoundTrip<Type::sheet>();
    expectRoundTrip<Type::transportationCosts>();
    expectRoundTrip<Type::sheetStock>();
}

TEST(UserTableCerealJson, LegacyProcessRows)
{
    // Version 0 (no cost centre), the type as its number, texts as nodes.
    const auto rows = readJson<Type::process>(R"({"value0": [
        {"cereal_class_version": 0, "identifier": {"value0": "p"}, "parentIdentifier": ["root"], "type": 4,
         "name": {"value0": "Laser"}, "active": true, "childrenActive": false, "description": {"value0": ""}},
        {"identifier": {"value0": "q"}, "parentIdentifier": {"value0": ""}, "type": 0,
         "name": {"value0": ""}, "active": false, "childrenActive": true, "description": {"value0": "d"}}]})");
    expectSameRows<Type::process>(rows,
        { { "p", "root", kelo::ProcessType::laserSheetCutting, "Laser", "", true, false, "" },
            { "q", "", kelo::ProcessType::undefined, "", "", false, true, "d" } },
        "legacy process rows");

    const auto outOfRange = R"({"value0": [{"cereal_class_version": 1, "identifier": {"value0": "p"},
        "parentIdentifier": {"value0": ""}, "type": 57, "name": {"value0": ""}, "costCenter": {"value0": ""},
        "active": true, "childrenActive": true, "description": {"value0": ""}}]})";
    EXPECT_THROW(readJson<Type::process>(outOfRange), NKCerealException);
    const auto bareText = R"({"value0": [{"cereal_class_version": 0, "key": "k", "value": {"value0": "v"}}]})";
    EXPECT_ANY_THROW(readJson<Type::setting>(bareText));
}

} // namespace
