/*
 * Turns the cuts requested by LST creation into an action list by way of a laser::Sheet. The
 * constructor builds that sheet from the technology and the part handler's contour data; prepare,
 * cutContour and finish then all write to it and must be called in this order. The first contour
 * that fails sets m_failed, after which further cuts do nothing and finish returns nullopt.
 */
#include <nkcore/nkexception.h>

#include <nkcam/manufacturer/trumpf/asl/actionlistgenerator.h>
#include <nkcam/manufacturer/trumpf/laser/approachleadins.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>
#include <nkcam/manufacturer/trumpf/lst/lasersheetbuilder.h>
#include <spdlog/spdlog.h>

namespace kelo::cam {

namespace laser = nkcam::manufacturer::trumpf::laser;
namespace asl = nkcam::manufacturer::trumpf::asl;

namespace {

laser::SheetContourData contourDataOf(const nkcam::manufacturer::trumpf::laser::PartHandler& parts)
{
    laser::SheetContourData data;
    for (const auto& vendor : parts.contourData) {
        laser::ContourRecord record;
        record.correctionSide
            = vendor.laserCorrectionSide == 1 || vendor.laserCorrectionSide == 2 ? vendor.laserCorrectionSide : 0;
        // A negative code becomes 0, since the cast alone would turn -1 into 4294967295.
        record.typeCode = vendor.contourTypeCode < 0 ? 0U : static_cast<std::uint32_t>(vendor.contourTypeCode);
        record.labelNumber = vendor.partNumber;
        record.leadInCap = vendor.leadInArcRadiusLimit;
        data.records.push_back(record);
    }
    return data;
}

} // namespace

LaserSheetProgramBuilder::LaserSheetProgramBuilder(const laser::LaserTechnology& technology,
    std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts)
{
    auto approach = std::make_shared<const laser::Approach>(technology, parts, nullptr);
    // The contour data must be read before the next statement, which moves parts into the sheet. A
    // null parts gives empty contour data.
    laser::SheetContourData data = parts ? contourDataOf(*parts) : laser::SheetContourData {};
    m_sheet = std::make_unique<laser::Sheet>(laser::LaserTechnology(technology), std::move(parts), nullptr,
        std::make_shared<const laser::ApproachLeadIns>(std::move(approach)), std::move(data));
    m_sheet->routeRoundPartsCutFree = true;
}

// Deleting m_sheet needs the complete Sheet type, which sheet.h provides here.
LaserSheetProgramBuilder::~LaserSheetProgramBuilder() = default;

void LaserSheetProgramBuilder::prepare(bool measureSheet)
{
    laser::ProgramFrameSettings settings;
    if (measureSheet) {
        // Measuring needs a measuring program name that LST creation does not have.
        spdlog::warn("Warning: the sheet program measures no sheet.");
    }
    m_sheet->writeHead(settings);
    m_sheet->writeStart(false);
}

void LaserSheetProgramBuilder::cutContour(const std::string& cutTechnology, std::uint32_t contour, bool evaporationPass)
{
    if (m_failed) {
        return;
    }
    const nkgeo::d1::IntervalVector whole { nkgeo::d1::IndexInterval {
        nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 0 } } };
    try {
        // A false result and an NKexception end in the same flag, so a bad contour does not throw
        // through the caller's cut passes; exceptions of other types do.
        m_failed = !m_sheet->cutContour(cutTechnology, contour, whole,
            laser::ContourPass { 0.0, static_cast<std::uint8_t>(evaporationPass ? 1 : 0) }, 0, true, -1, false);
    } catch (const NKexception& e) {
        spdlog::error("Error: contour {} cannot be cut: {}", contour, e.what());
        m_failed = true;
    }
}

std::optional<asl::ActionList> LaserSheetProgramBuilder::finish()
{
    if (m_failed) {
        // A contour left uncut would leave its part in the sheet: no program rather than an incomplete one.
        spdlog::error("Error: a contour of the sheet could not be cut.");
        return std::nullopt;
    }
    m_sheet->writeFinish();
    // The generator works on a copy of the sheet's items, taken after writeFinish has added the
    // end of the program; its result is read only once checkLaserCorrection has succeeded.
    auto items = std::make_shared<const asl::ActionListGenerator::Commands>(m_sheet->sheet()->items);
    asl::ActionListGenerator generator(items, "", nullptr, true);
    try {
        if (!generator.checkLaserCorrection()) {
            return std::nullopt;
        }
    } catch (const NKexception& e) {
        spdlog::error("Error: the sheet program cannot be translated: {}", e.what());
        return std::nullopt;
    }
    return *generator.result();
}

} // namespace kelo::cam
