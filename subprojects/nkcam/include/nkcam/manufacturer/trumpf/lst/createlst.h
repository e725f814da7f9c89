#pragma once
// LST job data for a finished nesting: the production order program, then one
// machine program per sheet layout (set-up blocks, the sheet's laser program
// linked in), as one text. Any failure on any sheet gives the empty text, with
// the reason in the log and for the caller.

#include <nkcam/manufacturer/trumpf/laser/cutpasses.h>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/lst/cutorder.h>
#include <nkcam/manufacturer/trumpf/lst/nestinginput.h>
#include <nkcam/manufacturer/trumpf/lst/setupblocks.h>
#include <nkcam/manufacturer/trumpf/lst/write.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelo::cam {

using LstEvaporateMode = nkcam::manufacturer::trumpf::laser::LstEvaporateMode;

namespace sheet {

struct LstCreationParameters {
    std::string programName;
    std::string lttIdentifier;
    double sheetThickness = 0.0; // mm
    std::string sheetMaterial;
    bool measureSheet = false;
    nkcam::manufacturer::trumpf::lst::TrumpfLoadingSystem loadingSystem
        = nkcam::manufacturer::trumpf::lst::TrumpfLoadingSystem::manual;
    LstEvaporateMode evaporate = LstEvaporateMode::none;
    nkcam::manufacturer::trumpf::lst::SheetCorner measuringCorner
        = nkcam::manufacturer::trumpf::lst::SheetCorner::lowerLeft;
    nkcam::manufacturer::trumpf::lst::SheetCorner sheetMetalStop
        = nkcam::manufacturer::trumpf::lst::SheetCorner::lowerRight;
};

} // namespace sheet

// The laser program generator of one sheet: it cuts the contours it is handed
// and gives the sheet's main NC program (translated and checked), or none with
// the reason in the log.
class SheetProgramBuilder {
public:
    virtual ~SheetProgramBuilder();
    virtual void prepare(bool measureSheet) = 0;
    virtual void cutContour(const std::string& cutTechnology, std::uint32_t contour, bool evaporationPass) = 0;
    virtual std::optional<nkcam::manufacturer::trumpf::asl::ActionList> finish() = 0;
};

// What the built-in technology tables give a sheet of one material, gas and
// thickness.
struct TabulatedCutValues {
    double cuttingSpeed = 0.0; // mm/s
    double pierceTime = 0.0; // s
};

// What LST creation takes from the part handler, the sheet program generator,
// the NC text grammar and the built-in technology tables.
struct LstServices {
    // The relations of the sheet's contours after the part handler has
    // processed them and the parts-in-program reader has named them and given
    // them their contour types from the set-up program and the technology;
    // none (reason logged) when the sheet cannot be cut.
    std::function<std::optional<CutOrderContours>(const PartHandlerInput&,
        const nkcam::manufacturer::trumpf::Program& setupProgram,
        const nkcam::manufacturer::trumpf::laser::LaserTechnology&)>
        handleParts;
    std::function<std::unique_ptr<SheetProgramBuilder>(
        const PartHandlerInput&, const nkcam::manufacturer::trumpf::laser::LaserTechnology&)>
        newSheetProgramBuilder;
    nkcam::manufacturer::trumpf::Write::ByteCodeWriter ncText;
    // The cutting speed and pierce time the built-in tables hold for a sheet
    // of this material, gas (O2 or N2) and thickness (mm); none where they
    // hold none.
    std::function<std::optional<TabulatedCutValues>(nkcam::manufacturer::trumpf::laser::MaterialClass,
        nkcam::manufacturer::trumpf::laser::GasType, double thickness)>
        tabulatedCutValues;
};

// Only ASCII letters and digits, at most 20, upper case; "KELOPROGRAM" when none is left.
std::string lstProgramName(std::string_view programName);
std::string sheetProgramName(const std::string& name, std::uint32_t index);

// The job program: FERTIGUNG_AUFTRAG_TMP with one row per sheet layout; empty on failure.
std::string addProductionOrderBlock(const std::string& jobName, const LstNesting& nesting);

// Cuts every contour in cut order (with the evaporation passes the mode asks
// for) and gives the sheet's main NC program; none when the cut order does not
// hold every contour or the builder fails (both logged).
std::optional<nkcam::manufacturer::trumpf::asl::ActionList> createSheetProgram(SheetProgramBuilder& builder,
    const CutOrderContours& contours, LstEvaporateMode evaporate, const std::string& cutTechnology);

// Why a text cannot stand between the quotes of an LST program (a line break,
// a quote, a byte that is not printable ASCII); empty when it can.
std::string lstTextFault(std::string_view text);

// The sheets' cut technologies take their cutting speeds and pierce times from
// the built-in tables (the set-up program holds no technology of its own); a
// sheet whose material, gas and thickness the tables do not hold, or a
// thickness outside what the tables know, fails the creation. `failure`, when
// given, receives the reason of a failure (empty on success).
std::string createLst(const LstNesting& nesting, const sheet::LstCreationParameters& parameters,
    const LstServices& services, std::string* failure = nullptr);

} // namespace kelo::cam
