/*
 * Passes the handler's part data through the lst functions, which work on a plain
 * lst::ProgramParts record instead of the handler itself. Each mutating method builds a full copy,
 * lets one lst function change it, and writes back just its own share: part numbers, names and
 * program values for reading, contour type codes for assigning.
 */
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>
#include <nkcam/manufacturer/trumpf/lst/partsinprogram.h>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

lst::ProgramParts programParts(const PartHandler& handler)
{
    lst::ProgramParts parts;
    parts.contours = handler.contours;
    parts.parts.reserve(handler.parts.size());
    for (const nkcam::laser::PolygonDescriptor d : handler.parts) {
        parts.parts.push_back(d.value());
    }
    parts.partTypeIndex = handler.partTypeIndex;
    for (const auto& data : handler.contourData) {
        parts.partNumbers.push_back(data.partNumber);
        parts.contourTypes.push_back(data.contourTypeCode);
    }
    parts.partNames = handler.partNames;
    parts.namedFromProgram = handler.namedFromProgram;
    parts.programValues = handler.programValues;
    return parts;
}

} // namespace

bool PartHandler::readPartsInProgram(const Program& program)
{
    lst::ProgramParts parts = programParts(*this);
    const bool read = lst::readPartsInProgram(parts, program);
    // Bounded by both lists, since the lst function may resize its own; contours beyond the
    // shorter one keep their number. The results are written back even when read is false.
    for (std::size_t c = 0; c < contourData.size() && c < parts.partNumbers.size(); ++c) {
        contourData[c].partNumber = parts.partNumbers[c];
    }
    partNames = std::move(parts.partNames);
    namedFromProgram = std::move(parts.namedFromProgram);
    programValues = std::move(parts.programValues);
    return read;
}

void PartHandler::assignContourTypes(double sheetThickness)
{
    lst::ProgramParts parts = programParts(*this);
    lst::assignContourTypes(parts, sheetThickness);
    for (std::size_t c = 0; c < contourData.size() && c < parts.contourTypes.size(); ++c) {
        contourData[c].contourTypeCode = parts.contourTypes[c];
    }
}

std::int32_t PartHandler::partNumber(nkcam::laser::PolygonDescriptor contour) const
{
    // A contour without data throws std::out_of_range through at().
    return contourData.at(contour.value()).partNumber;
}

} // namespace nkcam::manufacturer::trumpf::laser
