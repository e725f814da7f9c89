// Name tables of the enums that travel by name: every name round-trips, the
// numbering is dense from 0, and values outside the table have no name.
#include <kelo/base/api/ui/filedialogtype.h>
#include <kelo/base/api/ui/messageboxtype.h>
#include <kelo/base/api/ui/widgettype.h>
#include <kelo/base/cam/benddiechoicetype.h>
#include <kelo/base/cam/sheet/lstevaporatemode.h>
#include <kelo/base/cam/sheet/sheetcorner.h>
#include <kelo/base/cam/sheet/trumpfloadingsystem.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/document/documentalignment.h>
#include <kelo/base/document/documentimagetype.h>
#include <kelo/base/document/documentorientation.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/inputtype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/filetype.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

// Checks one enum against its full list of names, given in value order, so a name's position is
// the number it must have. The entries table, toString and fromString are each compared with that
// list, which catches a table that agrees with itself but was renumbered. For DocumentAlignment
// the list left, center, right demands 0, 1 and 2. A value inserted in the middle of an enum
// shifts the later ones and fails here.
template <nkenum::Named E> void expectNames(const std::vector<std::string_view>& names)
{
    // The checks below sit on the same lines for each enum, so the trace adds the type to a
    // failure; its text is whatever the implementation gives, often a mangled name.
    SCOPED_TRACE(typeid(E).name());
    // An enum with another underlying type does not compile here. Signed 32 bits also make -1 a
    // representable value for the last check.
    static_assert(std::is_same_v<std::underlying_type_t<E>, std::int32_t>);
    // Must come before the loop, which indexes the entries by positions in names: a table shorter
    // than the list would be read past its end. A failed ASSERT leaves only this helper, so the
    // calls for the other enums still run.
    ASSERT_EQ(nkenum::count<E>(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto value = static_cast<E>(i);
        // Entry i must hold value i, which rules out gaps, duplicates and a table listed in
        // another order.
        EXPECT_EQ(nkenum::entries<E>()[i].value, value) << i;
        EXPECT_EQ(toString(value), names[i]) << i;
        EXPECT_EQ(nkenum::fromString<E>(names[i]), value) << names[i];
    }
    // The first number past the table and the one before it: with three names these are 3 and -1.
    // Both give the empty text, whereas fromString throws for a name it does not know.
    EXPECT_EQ(toString(static_cast<E>(names.size())), "");
    EXPECT_EQ(toString(static_cast<E>(-1)), "");
}

} // namespace

TEST(EnumNames, EveryNameRoundTripsInValueOrder)
{
    // This list has 57 names, so the last one, tubeCutting, is 56 and the unnamed number probed
    // after it is 57.
    expectNames<kelo::ProcessType>({ "undefined", "manufacturing", "semiManufactured", "sheetCutting",
        "laserSheetCutting", "joining", "externalPart", "sheet", "userDefinedBaseType", "assembling", "forceFitting",
        "joiningByWelding", "joiningByBrazing", "bonding", "autogenousWelding", "arcWelding", "gasShieldedWelding",
        "migWelding", "magWelding", "tigWelding", "plasmaWelding", "laserWelding", "weldingWithPressure",
        "resistanceWelding", "studWelding", "forming", "bendForming", "bendingWithoutTool", "dieBending",
        "sheetMetalFolding", "cutting", "removalOperation", "plasmaSheetCutting", "waterJetSheetCutting", "machining",
        "milling", "turning", "drilling", "threading", "mechanicalDeburring", "cleaning", "coating", "sprayPainting",
        "powderCoating", "sheetBending", "transport", "packaging", "automaticMechanicalDeburring",
        "manualMechanicalDeburring", "userDefinedMachining", "userDefinedThreading", "userDefinedCountersinking",
        "slideGrinding", "sheetTapping", "userDefinedTube", "tube", "tubeCutting" });
    expectNames<kelo::rowapi::Type>({ "sheetMaterial", "sheetMaterialDensity", "sheetCuttingMaterialMapping",
        "sheetBendingMaterialMapping", "bendTime", "bendTimeParameters", "bendRateParameters", "bendLineConstraint",
        "laserSheetCuttingGas", "laserSheetCuttingSpeed", "laserSheetCuttingPierceTime", "laserSheetCuttingRate",
        "laserSheetCuttingMinArea", "laserSheetCuttingMaxThickness", "packaging", "transportationCosts", "surcharge",
        "process", "processRate", "processSetupTimeFallback", "processUnitTimeFallback", "sheet", "sheetModulus",
        "sheetPrice", "upperDieGroup", "lowerDieGroup", "bendDeduction", "setting",
        "automaticMechanicalDeburringMaterial", "automaticMechanicalDeburringParameters", "dimensionConstraints",
        "screwThread", "tappingTimeParameters", "tubeMaterial", "tubeMaterialDensity", "tubeProfile",
        "tubeSpecification", "tube", "upperDie", "lowerDie", "upperDieUnit", "lowerDieUnit", "processHandlingTime",
        "sheetStock", "processIdlePeriod", "sheetMaterialScrapValue", "sheetPriority", "dieGroupPriority",
        "sheetCuttingMaterial", "sheetBendingMaterial", "tubeCuttingProcess", "tubeCuttingProcessMapping",
        "tubeCuttingSpeed", "tubeCuttingPierceTime", "tubePrice", "tubeStock", "tubeMaterialScrapValue" });
    expectNames<kelo::cam::WorkStepType>({ "undefined", "sheet", "sheetCutting", "joining", "tubeCutting",
        "sheetBending", "userDefined", "userDefinedBase", "packaging", "transform", "tube" });
    expectNames<kelo::GraphNodeProcessingState>(
        { "CreateWorkStep", "UpdateWorkStep", "CreateSources", "FillFromSources", "AfterFillFromSources", "Finished" });
    expectNames<kelo::InputType>({ "undefined", "documentGraph", "assembly", "layered", "twoDimRep" });
    expectNames<kelo::FileType>({ "svg", "dxf", "step", "png", "geo" });
    expectNames<kelo::BendDieChoiceType>({ "database", "neutralAxis" });
    expectNames<kelo::DocumentAlignment>({ "left", "center", "right" });
    expectNames<kelo::DocumentImageType>({ "png", "svg" });
    expectNames<kelo::DocumentOrientation>({ "portrait", "landscape" });
    expectNames<kelo::cam::sheet::LstEvaporateMode>({ "none", "early", "beforeEachPart" });
    expectNames<kelo::cam::sheet::SheetCorner>({ "lowerLeft", "upperLeft", "lowerRight", "upperRight" });
    expectNames<kelo::cam::sheet::TrumpfLoadingSystem>({ "manual", "paletteChange", "paletteChangeLiftMaster",
        "onePalette", "paletteChangeLiftMasterSort", "paletteChangeLiftMasterSortPullingDevice" });
    expectNames<kelo::api::ui::FileDialogType>({ "openFile", "openFiles", "saveFile", "directory" });
    expectNames<kelo::api::ui::MessageBoxType>({ "info", "warning", "error", "question" });
    expectNames<kelo::api::ui::WidgetType>({ "assemblyView", "attachmentEditor", "bendingToolEditor", "calcParamEditor",
        "fileDialog", "formEditor", "geometrySelector", "geometryColorSelector", "joiningSequenceEditor",
        "layeredImportDialog", "messageBox", "processSelector", "sheetFilterEditor", "sheetTappingEditor" });
}

// A name is unique only within its enum, so a text must be read back with the type it was written
// for: sheetCutting is 3 as a ProcessType but 2 as a WorkStepType. The numbers are literals, so a
// reordering is noticed even when an enum and its list above were changed together.
TEST(EnumNames, SameTextNamesDifferentValuesPerType)
{
    EXPECT_EQ(nkenum::fromString<kelo::ProcessType>("sheetCutting"), static_cast<kelo::ProcessType>(3));
    EXPECT_EQ(nkenum::fromString<kelo::cam::WorkStepType>("sheetCutting"), static_cast<kelo::cam::WorkStepType>(2));
    EXPECT_EQ(nkenum::fromString<kelo::DocumentImageType>("png"), static_cast<kelo::DocumentImageType>(0));
    EXPECT_EQ(nkenum::fromString<kelo::FileType>("png"), static_cast<kelo::FileType>(3));
    EXPECT_EQ(nkenum::fromString<kelo::cam::sheet::LstEvaporateMode>("none"),
        static_cast<kelo::cam::sheet::LstEvaporateMode>(0));
    EXPECT_EQ(nkenum::fromString<kelo::rowapi::Type>("sheet"), static_cast<kelo::rowapi::Type>(21));
    EXPECT_EQ(nkenum::fromString<kelo::rowapi::Type>("tube"), static_cast<kelo::rowapi::Type>(37));
    EXPECT_EQ(nkenum::fromString<kelo::rowapi::Type>("tubeMaterialScrapValue"), static_cast<kelo::rowapi::Type>(56));
    EXPECT_EQ(nkenum::fromString<kelo::ProcessType>("tubeCutting"), static_cast<kelo::ProcessType>(56));
}

// The last table type is 56, so 57 is the first number without a name; it gives the empty text and
// does not throw.
TEST(EnumNames, TableTypeNameOfUnknownNumberIsEmpty)
{
    EXPECT_EQ(kelo::rowapi::typeName(kelo::rowapi::Type::sheetCuttingMaterialMapping), "sheetCuttingMaterialMapping");
    EXPECT_EQ(kelo::rowapi::typeName(static_cast<kelo::rowapi::Type>(57)), "");
    EXPECT_EQ(kelo::rowapi::typeName(static_cast<kelo::rowapi::Type>(-1)), "");
}

// Neither case nor a leading blank is forgiven. The empty text is refused although toString gives
// it for an unnamed value, so that result cannot be fed back through fromString.
TEST(EnumNames, LookupIsExact)
{
    EXPECT_THROW(nkenum::fromString<kelo::DocumentAlignment>("Center"), nkenum::BadString);
    EXPECT_THROW(nkenum::fromString<kelo::DocumentAlignment>(" center"), nkenum::BadString);
    EXPECT_THROW(nkenum::fromString<kelo::ProcessType>(""), nkenum::BadString);
}

TEST(EnumNames, TableAndProcessTypeLookupsNameTheRefusedText)
{
    EXPECT_EQ(kelo::rowapi::typeFromString("tubeMaterialScrapValue"), kelo::rowapi::Type::tubeMaterialScrapValue);
    EXPECT_EQ(kelo::processTypeFromString("sheetCutting"), kelo::ProcessType::sheetCutting);
    // Each lambda has a type of its own; the unary plus turns both into function pointers of one
    // type, which the braced list needs to deduce its element type.
    for (const auto& lookup : { +[](std::string_view t) { (void)kelo::rowapi::typeFromString(t); },
             +[](std::string_view t) { (void)kelo::processTypeFromString(t); } }) {
        try {
            // Differs from the process name sheetCutting only in its first letter, and no table
            // type has this name either, so both lookups must refuse it.
            lookup("SheetCutting");
            ADD_FAILURE() << "no exception";
        } catch (const nkenum::BadString& e) {
            EXPECT_EQ(std::string(e.what()), "Bad string for enum conversion: SheetCutting");
        }
    }
}
