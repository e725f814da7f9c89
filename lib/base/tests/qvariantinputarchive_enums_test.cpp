// The system's enums read back from script values by the value input archive:
// the same text means different values in different enums, and only exact
// names are accepted.

#include <kelo/base/cam/sheet/lstevaporatemode.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/document/documentalignment.h>
#include <kelo/base/document/documentimagetype.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/filetype.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <QVariant>
#include <QVariantList>

#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using RowsIn = nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive>;

// Reads enum values from QVariants through the archive and checks the numbers they stand for. One
// helper returns the number of a name, and the other returns the message of the exception that a
// refused value raises. Both build a fresh archive for a single value, so no state passes from one
// check to the next. The expected numbers are written out, so renumbering an enum makes these
// tests fail even if its names stay the same.
template <class E> std::int32_t valueOf(const QString& name)
{
    E value {};
    RowsIn archive { QVariant(name) };
    archive(value);
    return static_cast<std::int32_t>(value);
}

// The archive is built inside the try block, so a refusal on construction counts as well as one on
// reading. Only NKCerealException is turned into text; another exception type would escape and
// fail the test. The text for success can't be mistaken for one of the expected messages.
template <class E> std::string failureOf(const QVariant& node)
{
    try {
        E value {};
        RowsIn archive(node);
        archive(value);
    } catch (const NKCerealException& e) {
        return e.what();
    }
    return "<no failure>";
}

TEST(QVariantInputArchiveEnums, NamesAreLookedUpInTheirOwnEnum)
{
    EXPECT_EQ(valueOf<kelo::DocumentAlignment>("center"), 1);
    // The same name has to give 3 here and 2 in the next enum, which a lookup shared by all enums
    // couldn't do. "png" below does the same with 0 and 3.
    EXPECT_EQ(valueOf<kelo::ProcessType>("sheetCutting"), 3);
    EXPECT_EQ(valueOf<kelo::cam::WorkStepType>("sheetCutting"), 2);
    EXPECT_EQ(valueOf<kelo::DocumentImageType>("png"), 0);
    EXPECT_EQ(valueOf<kelo::FileType>("png"), 3);
    EXPECT_EQ(valueOf<kelo::cam::sheet::LstEvaporateMode>("none"), 0);
    EXPECT_EQ(valueOf<kelo::ProcessType>("undefined"), 0);
    EXPECT_EQ(valueOf<kelo::ProcessType>("tubeCutting"), 56);
    EXPECT_EQ(valueOf<kelo::rowapi::Type>("sheetMaterial"), 0);
    EXPECT_EQ(valueOf<kelo::rowapi::Type>("tubeMaterialScrapValue"), 56);
    EXPECT_EQ(valueOf<kelo::GraphNodeProcessingState>("Finished"), 5);

    EXPECT_EQ(failureOf<kelo::DocumentAlignment>("Center"), "Error loading NKenum: bad string");
    EXPECT_EQ(failureOf<kelo::GraphNodeProcessingState>("finished"), "Error loading NKenum: bad string");
    EXPECT_EQ(failureOf<kelo::ProcessType>(""), "Error loading NKenum: bad string");
    // 3 is the value of sheetCutting in this enum, yet a number isn't taken in place of a name. It
    // fails as a bad string, like the empty text, while the invalid QVariant below is reported as
    // a wrong type.
    EXPECT_EQ(failureOf<kelo::ProcessType>(3), "Error loading NKenum: bad string");
    EXPECT_EQ(failureOf<kelo::ProcessType>(QVariant()), "Error loading NKenum: wrong type");
}

// The list is read element by element into a vector that starts empty, with the names looked up as
// for a single value and their order kept.
TEST(QVariantInputArchiveEnums, TableTypesInAList)
{
    std::vector<kelo::rowapi::Type> types;
    RowsIn archive(QVariantList { "sheet", "tube" });
    archive(types);
    EXPECT_EQ(types, (std::vector { kelo::rowapi::Type::sheet, kelo::rowapi::Type::tube }));
    EXPECT_EQ(static_cast<int>(types[0]), 21);
    EXPECT_EQ(static_cast<int>(types[1]), 37);
}

} // namespace
