#include <nkgeo/d2/path.h>

#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/lst/partsinprogram.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

namespace nkcam::manufacturer::trumpf::lst {

namespace {

const std::string sheetTech = "SHEET_TECH";
const std::string partsBlock = "PARTS_IN_PROGRAM";
const std::string positions = "PARTS_IN_PROGRAM_POS";
constexpr double inch = 25.4;

std::string startPoint(const nkgeo::d2::Polygon& polygon)
{
    std::ostringstream out;
    const nkgeo::Point2d p = polygon.segments.empty() ? nkgeo::Point2d {} : polygon.segments.front().from;
    out << "(" << p.x() << ", " << p.y() << ")";
    return out.str();
}

bool boxesApart(const nkgeo::Box2d& a, const nkgeo::Box2d& b, double tolerance)
{
    return a.upper.x() + tolerance < b.lower.x() || b.upper.x() + tolerance < a.lower.x()
        || a.upper.y() + tolerance < b.lower.y() || b.upper.y() + tolerance < a.lower.y();
}

// A number in mm: "in" is converted.
std::optional<double> millimetres(
    const Program& program, const std::string& block, std::uint32_t number, std::uint32_t row)
{
    const std::optional<double> value = program.numberValue(block, number, row, 0);
    if (!value) {
        return std::nullopt;
    }
    return program.unit(block, number, 0) == "in" ? *value * inch : *value;
}

nkgeo::Box2d orderedBox(double x0, double y0, double x1, double y1)
{
    nkgeo::Box2d box;
    box.lower = { std::min(x0, x1), std::min(y0, y1) };
    box.upper = { std::max(x0, x1), std::max(y0, y1) };
    return box;
}

void warnings(const char* text)
{
    spdlog::warn("{}", text);
}

} // namespace

nkgeo::Box2d partPositionBox(const Program& program, std::uint32_t row)
{
    const auto sizeX = millimetres(program, positions, 80, row);
    const auto sizeY = millimetres(program, positions, 90, row);
    const auto x = millimetres(program, positions, 60, row);
    const auto y = millimetres(program, positions, 70, row);
    if (!sizeX || !sizeY || !x || !y) {
        return nkgeo::Box2d::empty();
    }
    return orderedBox(*x, *y, *x + *sizeX, *y + *sizeY);
}

bool boxesMatch(const nkgeo::Box2d& box, const nkgeo::d2::Polygon& contour)
{
    const nkgeo::Box2d& c = contour.boundingBox();
    const bool boxEmpty = nkgeo::isEmpty(box);
    const bool contourEmpty = nkgeo::isEmpty(c);
    if (boxEmpty || contourEmpty) {
        return boxEmpty && contourEmpty;
    }
    auto close = [](const nkgeo::Point2d& a, const nkgeo::Point2d& b) {
        const double dx = a.x() - b.x();
        const double dy = a.y() - b.y();
        return dx * dx + dy * dy < 16.0;
    };
    return close(box.lower, c.lower) && close(box.upper, c.upper);
}

bool rotatedBoxMatches(
    const nkgeo::Box2d& box, const Program& program, std::uint32_t row, const nkgeo::d2::Polygon& contour)
{
    const std::optional<double> degrees = program.numberValue(positions, 100, row, 0);
    if (!degrees || nkgeo::isEmpty(box)) {
        return false;
    }
    const double angle = -*degrees * 0.017453292519943295;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const nkgeo::Point2d m = box.lower;
    auto turn = [&](const nkgeo::Point2d& p) {
        const double dx = p.x() - m.x();
        const double dy = p.y() - m.y();
        return nkgeo::Point2d(m.x() + c * dx - s * dy, m.y() + s * dx + c * dy);
    };
    nkgeo::d2::Path turned;
    for (nkgeo::d2::Segment segment : contour.segments) {
        segment.from = turn(segment.from);
        segment.to = turn(segment.to);
        segment.center = turn(segment.center);
        turned.push_back(segment);
    }
    return boxesMatch(box, nkgeo::d2::Polygon(turned));
}

bool readPartsInProgram(ProgramParts& p, const Program& program)
{
    const std::size_t n = p.contours.size();
    p.partNames.assign(n, std::string());
    p.namedFromProgram.assign(n, false);
    p.programValues.assign(n, 0);
    for (const std::uint32_t part : p.parts) {
        char name[32];
        std::snprintf(name, sizeof name, "part%03d", p.partTypeIndex.at(part));
        p.partNames[part] = name;
    }

    // The pairwise test is quadratic; boxes apart cannot meet.
    for (std::size_t a = 0; a < n; ++a) {
        const nkgeo::Box2d& boxA = p.contours[a].boundingBox();
        for (std::size_t b = a + 1; b < n; ++b) {
            if (boxesApart(boxA, p.contours[b].boundingBox(), 1e-4)) {
                continue;
            }
            if (nkgeo::d2::intersects(p.contours[a].segments, p.contours[b].segments, 1e-4)) {
                spdlog::warn("Warning: polygon starting at {} intersects polygon starting at {}.",
                    startPoint(p.contours[a]), startPoint(p.contours[b]));
            }
        }
    }

    const auto sheetX = program.numberValue(sheetTech, 20, 0, 0);
    const auto sheetY = program.numberValue(sheetTech, 30, 0, 0);
    const auto unitX = program.hasIdentifier(sheetTech, 20, 0) ? program.unit(sheetTech, 20, 0) : std::nullopt;
    const auto unitY = program.hasIdentifier(sheetTech, 30, 0) ? program.unit(sheetTech, 30, 0) : std::nullopt;
    if (!sheetX || !sheetY || !unitX || !unitY) {
        spdlog::error("Error: cannot read sheet dimensions.");
        return false;
    }
    for (const std::string* unit : { &*unitX, &*unitY }) {
        if (*unit != "mm" && *unit != "in") {
            spdlog::error("Error: sheet size specified in unknown unit \"{}\".", *unit);
            return false;
        }
    }
    const double sizeOfSheetX = *unitX == "in" ? *sheetX * inch : *sheetX;
    const double sizeOfSheetY = *unitY == "in" ? *sheetY * inch : *sheetY;
    auto sheetSized
        = [&](double x, double y) { return std::fabs(sizeOfSheetX - x) < 0.02 || std::fabs(sizeOfSheetY - y) < 0.02; };

    if (!program.hasBlock(partsBlock)) {
        warnings("Warning: no PARTS_IN_PROGRAM block found.");
        return false;
    }
    if (!program.hasIdentifier(partsBlock, 60, 0)) {
        warnings("Warning: PARTS_IN_PROGRAM does not list number of parts.");
        return false;
    }
    if (!program.hasIdentifier(partsBlock, 130, 0) || !program.hasIdentifier(partsBlock, 140, 0)) {
        warnings("Warning: PARTS_IN_PROGRAM does not list size of parts.");
        return false;
    }
    std::int64_t listed = 0;
    const std::uint32_t partRows = program.rowCount(partsBlock, 0);
    for (std::uint32_t i = 0; i < partRows; ++i) {
        auto sizeX = program.numberValue(partsBlock, 130, i, 0);
        auto sizeY = program.numberValue(partsBlock, 140, i, 0);
        const auto unit130 = program.unit(partsBlock, 130, 0);
        const auto unit140 = program.unit(partsBlock, 140, 0);
        if (!sizeX || !sizeY || !unit130 || !unit140) {
            spdlog::error("Error: cannot understand part #{} in PARTS_IN_PROGRAM.", i);
            return false;
        }
        if (*unit130 == "in") {
            *sizeX *= inch;
        } else if (*unit130 != "mm") {
            warnings("Warning: PARTS_IN_PROGRAM lists PARTS_IN_PROGRAM_SIZEX not in mm or in.");
        }
        if (*unit140 == "in") {
            *sizeY *= inch;
        } else if (*unit140 != "mm") {
            warnings("Warning: PARTS_IN_PROGRAM lists PARTS_IN_PROGRAM_SIZEY not in mm or in.");
        }
        if (sheetSized(*sizeX, *sizeY)) {
            continue;
        }
        if (const auto count = program.integerValue(partsBlock, 60, i, 0)) {
            listed += *count;
        }
    }
    const auto detected = static_cast<std::int64_t>(p.parts.size());
    if (detected < listed) {
        spdlog::error("Error: Did not find sufficiently many parts in program. {} detected, {} listed in "
                      "PARTS_IN_PROGRAM.",
            detected, listed);
    } else if (detected != listed) {
        spdlog::warn("Warning: parts listed in PARTS_IN_PROGRAM do not match those detected, {} detected, {} listed "
                     "in PARTS_IN_PROGRAM.",
            detected, listed);
    }

    if (!program.hasBlock(positions)) {
        warnings("Warning: no PARTS_IN_PROGRAM_POS block found.");
        return false;
    }
    if (!program.hasIdentifier(positions, 10, 0)) {
        warnings("Warning: PARTS_IN_PROGRAM_POS does not list part numbers.");
        return false;
    }
    if (!program.hasIdentifier(positions, 30, 0)) {
        warnings("Warning: PARTS_IN_PROGRAM_POS does not list part ids.");
        return false;
    }
    if (!program.hasIdentifier(positions, 80, 0) || !program.hasIdentifier(positions, 90, 0)) {
        warnings("Warning: PARTS_IN_PROGRAM_POS does not list size of parts.");
        return false;
    }
    bool allFound = true;
    const std::uint32_t positionRows = program.rowCount(positions, 0);
    for (std::uint32_t j = 0; j < positionRows; ++j) {
        const auto id = program.stringValue(positions, 30, j, 0);
        const auto number = program.integerValue(positions, 10, j, 0);
        const auto value320 = program.integerValue(positions, 320, j, 0);
        auto sizeX = program.numberValue(positions, 80, j, 0);
        auto sizeY = program.numberValue(positions, 90, j, 0);
        const auto unit80 = program.unit(positions, 80, 0);
        const auto unit90 = program.unit(positions, 90, 0);
        if (!sizeX || !sizeY || !unit80 || !unit90) {
            spdlog::error("Error: cannot understand part #{} in PARTS_IN_PROGRAM.", j);
            return false;
        }
        for (const auto& [unit, size, numberOfField] :
            { std::tuple { &*unit80, &*sizeX, 80 }, std::tuple { &*unit90, &*sizeY, 90 } }) {
            if (*unit == "in") {
                *size *= inch;
            } else if (*unit != "mm") {
                spdlog::warn("Warning: PARTS_IN_PROGRAM_POS lists entry {} not in mm or in.", numberOfField);
            }
        }
        if (sheetSized(*sizeX, *sizeY) || !id || !number) {
            continue;
        }
        const nkgeo::Box2d box = partPositionBox(program, j);
        std::optional<std::uint32_t> hit;
        const std::array<std::pair<bool, bool>, 4> searches { { { true, false }, { true, true }, { false, false },
            { false, true } } };
        for (const auto& [byNumber, rotated] : searches) {
            for (const std::uint32_t part : p.parts) {
                if (byNumber && p.partNumbers.at(part) != *number) {
                    continue;
                }
                const bool matches = rotated ? rotatedBoxMatches(box, program, j, p.contours[part])
                                             : boxesMatch(box, p.contours[part]);
                if (matches) {
                    hit = part;
                    break;
                }
            }
            if (hit) {
                if (!byNumber) {
                    p.partNumbers[*hit] = *number;
                }
                break;
            }
        }
        if (!hit) {
            spdlog::warn("Warning: cannot find part \"{}\" in program.", *id);
            allFound = false;
            continue;
        }
        p.partNames[*hit] = *id;
        p.namedFromProgram[*hit] = true;
        if (value320) {
            p.programValues[*hit] = *value320;
        }
    }
    if (!allFound) {
        warnings("Warning: could not find all parts listed in PARTS_IN_PROGRAM_POS.");
        return false;
    }
    return true;
}

void assignContourTypes(ProgramParts& p, double sheetThickness)
{
    constexpr std::array<std::int32_t, 6> codes { 300, 200, 100, 500, 400, 600 };
    for (std::size_t c = 0; c < p.contours.size(); ++c) {
        if (p.contourTypes.at(c) != -1) {
            continue;
        }
        const auto k
            = static_cast<std::size_t>(laser::contourType(std::fabs(p.contours[c].signedArea()), sheetThickness));
        if (k < codes.size()) {
            p.contourTypes[c] = codes[k];
        }
    }
}

} // namespace nkcam::manufacturer::trumpf::lst
