#pragma once
// Nested sheets built by hand for the LST creation tests and the benchmark:
// rectangular parts with rectangular holes, and stand-ins for the part handler,
// the sheet program generator and the NC text that record what they are given
// (or the real part handler and NC text in their place).

#include <nkgeo/d2/polygon.h>
#include <nkgeo/elementary.h>

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>
#include <nkcam/manufacturer/trumpf/lst/partservices.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lsttest {

namespace asl = nkcam::manufacturer::trumpf::asl;
namespace lst = nkcam::manufacturer::trumpf::lst;

// Counter-clockwise unless asked otherwise.
inline nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    std::vector<nkgeo::Point2d> corners { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
    if (clockwise) {
        std::reverse(corners.begin(), corners.end());
    }
    nkgeo::d2::Path path;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        path.emplace_back(corners[k], corners[(k + 1) % corners.size()]);
    }
    return nkgeo::d2::Polygon(path);
}

// A w x h plate with `holes` square holes of side s in a row along its middle.
inline nkgeo::d2::InnerOuterPolygon plate(double w, double h, int holes, double s)
{
    nkgeo::d2::InnerOuterPolygon part;
    part.outerPolygon = rectangle(0, 0, w, h);
    const double pitch = w / (holes + 1);
    for (int k = 1; k <= holes; ++k) {
        const double cx = pitch * k;
        part.innerPolygons.push_back(rectangle(cx - s / 2, h / 2 - s / 2, cx + s / 2, h / 2 + s / 2, true));
    }
    return part;
}

inline nkgeo::CoordinateSystem2d at(double x, double y)
{
    return nkgeo::coordinateSystem({ x, y }, { 1, 0 }, { 0, 1 });
}

inline bool boxInside(const nkgeo::Box2d& inner, const nkgeo::Box2d& outer)
{
    return inner.lower.x() > outer.lower.x() && inner.lower.y() > outer.lower.y() && inner.upper.x() < outer.upper.x()
        && inner.upper.y() < outer.upper.y();
}

// The containment of the contours: a hole lies in the outline of its own
// placement; an outline lies in the smallest hole of another placement whose
// box holds its box (exact for the rectangular frames of these tests), and
// then inside that hole's part as well.
inline kelo::cam::CutOrderContours relations(const kelo::cam::PartHandlerInput& input)
{
    kelo::cam::CutOrderContours c;
    const std::size_t n = input.contours.size();
    c.children.resize(n);
    c.enclosedParts.resize(n);
    std::vector<std::uint32_t> outlineOf(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        c.startPoints.push_back(input.contours[i].polygon.segments.front().from);
        outlineOf[i] = input.contours[i].data.hint == 1 ? i : outlineOf[i - 1];
    }
    std::vector<std::optional<std::uint32_t>> parent(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (input.contours[i].data.hint == 0) {
            parent[i] = outlineOf[i];
            continue;
        }
        c.parts.push_back(i);
        const nkgeo::Box2d& box = input.contours[i].polygon.boundingBox();
        double smallest = 0.0;
        for (std::uint32_t j = 0; j < n; ++j) {
            const nkgeo::Box2d& other = input.contours[j].polygon.boundingBox();
            if (input.contours[j].data.hint == 0 && outlineOf[j] != i && boxInside(box, other)) {
                const double area = (other.upper.x() - other.lower.x()) * (other.upper.y() - other.lower.y());
                if (!parent[i] || area < smallest) {
                    parent[i] = j;
                    smallest = area;
                }
            }
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (parent[i]) {
            c.children[*parent[i]].push_back(i);
        }
        if (input.contours[i].data.hint == 1) {
            // Every contour above this outline encloses it.
            for (auto up = parent[i]; up; up = parent[*up]) {
                c.enclosedParts[*up].push_back(i);
            }
        }
    }
    return c;
}

struct Cut {
    std::uint32_t contour;
    bool evaporation;
    friend bool operator==(const Cut&, const Cut&) = default;
};

// Gives one action per cut (G 1 for a cut, G 0 for evaporation) and M 30.
class RecordingBuilder : public kelo::cam::SheetProgramBuilder {
public:
    explicit RecordingBuilder(std::shared_ptr<std::vector<std::vector<Cut>>> sheets, bool fails = false)
        : m_sheets(std::move(sheets))
        , m_fails(fails)
    {
        m_sheets->emplace_back();
    }
    void prepare(bool) override { }
    void cutContour(const std::string&, std::uint32_t contour, bool evaporation) override
    {
        m_sheets->back().push_back({ contour, evaporation });
        m_actions.push_back(asl::Action { asl::Instruction { asl::Opcode::G, asl::Argument { evaporation ? 0 : 1 } } });
    }
    std::optional<asl::ActionList> finish() override
    {
        if (m_fails) {
            return std::nullopt;
        }
        m_actions.push_back(asl::Action { asl::Instruction { asl::Opcode::M, asl::Argument { 30 } } });
        return m_actions;
    }

private:
    std::shared_ptr<std::vector<std::vector<Cut>>> m_sheets;
    bool m_fails;
    asl::ActionList m_actions;
};

// "N10 G1"-style lines: enough NC text to see the program arrive in its block.
inline bool simpleNcText(const asl::ActionList& actions, std::string& out)
{
    out += "START_TEXT\r\n";
    int line = 10;
    for (const asl::Action& action : actions) {
        out += "N" + std::to_string(line) + " " + (action.front().first == asl::Opcode::M ? "M" : "G")
            + std::to_string(std::get<int>(action.front().second)) + "\r\n";
        line += 10;
    }
    out += "STOP_TEXT\r\n";
    return true;
}

// A stand-in for the built-in technology tables: 100 mm/s and 0.5 s for every
// material, gas and thickness.
inline std::optional<kelo::cam::TabulatedCutValues> standInCutValues(
    nkcam::manufacturer::trumpf::laser::MaterialClass, nkcam::manufacturer::trumpf::laser::GasType, double)
{
    return kelo::cam::TabulatedCutValues { 100.0, 0.5 };
}

// The production services with the stand-in tables.
inline kelo::cam::LstServices productionServices()
{
    kelo::cam::LstServices s = kelo::cam::lstServices();
    s.tabulatedCutValues = standInCutValues;
    return s;
}

struct Services {
    std::shared_ptr<std::vector<std::vector<Cut>>> cuts = std::make_shared<std::vector<std::vector<Cut>>>();
    // The technology each sheet's program generator was given, in sheet order.
    std::shared_ptr<std::vector<nkcam::manufacturer::trumpf::laser::LaserTechnology>> technologies
        = std::make_shared<std::vector<nkcam::manufacturer::trumpf::laser::LaserTechnology>>();
    decltype(kelo::cam::LstServices::tabulatedCutValues) tables = standInCutValues;
    // The sheet (by call count) whose part handler fails; -1 for none.
    int failingSheet = -1;
    // The real part handler and NC text instead of the stand-ins.
    bool real = false;

    kelo::cam::LstServices services()
    {
        kelo::cam::LstServices s;
        auto calls = std::make_shared<int>(0);
        const int failing = failingSheet;
        const bool realParts = real;
        s.handleParts = [calls, failing, realParts](const kelo::cam::PartHandlerInput& input,
                            const nkcam::manufacturer::trumpf::Program& setup,
                            const nkcam::manufacturer::trumpf::laser::LaserTechnology& technology)
            -> std::optional<kelo::cam::CutOrderContours> {
            if ((*calls)++ == failing) {
                return std::nullopt;
            }
            return realParts ? kelo::cam::handleParts(input, setup, technology) : relations(input);
        };
        auto cutsOfSheets = cuts;
        auto given = technologies;
        s.newSheetProgramBuilder = [cutsOfSheets, given](const kelo::cam::PartHandlerInput&,
                                       const nkcam::manufacturer::trumpf::laser::LaserTechnology& technology) {
            given->push_back(technology);
            return std::make_unique<RecordingBuilder>(cutsOfSheets);
        };
        s.tabulatedCutValues = tables;
        if (real) {
            s.ncText = kelo::cam::generateNcText;
        } else {
            s.ncText = simpleNcText;
        }
        return s;
    }
};

} // namespace lsttest
