#pragma once
// A sheet approach for the sheet builder's tests and benchmarks: a straight
// lead-in of 3 mm square to the contour at the start point, the laser switched
// on at its start; no lead-out.
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nkcam::testing {

class StraightLeadIn : public nkcam::manufacturer::trumpf::laser::SheetApproach {
public:
    // Which side of the cutting direction the lead-in comes from.
    enum class Side { left, right };

    // `laserOnValue` is the last value of the laser-on item, which the
    // programs written from it show.
    explicit StraightLeadIn(std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> handler,
        Side side = Side::left, std::int32_t laserOnValue = 300)
        : m_handler(std::move(handler))
        , m_side(side)
        , m_laserOnValue(laserOnValue)
    {
    }

    nkcam::manufacturer::trumpf::laser::LeadIn leadIn(
        std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const override
    {
        using namespace nkcam::manufacturer::trumpf::laser;
        const nkgeo::d2::Polygon& p = m_handler->contours[contour];
        const nkgeo::d1::IntervalIndex i { from };
        const nkgeo::Point2d end = p.boundarySamples().points[i];
        const nkgeo::Vector2d t = forward ? p.outgoingDirection(i) : -p.incomingDirection(i);
        const nkgeo::Vector2d normal
            = m_side == Side::left ? nkgeo::Vector2d { -t.y(), t.x() } : nkgeo::Vector2d { t.y(), -t.x() };
        const nkgeo::d2::Segment line(end + normal * 3.0, end);
        Movement move;
        move.segment = line;
        return LeadIn { { line }, { LaserOn { 5, std::string(technology), 0, m_laserOnValue }, move } };
    }
    std::vector<nkcam::manufacturer::trumpf::laser::ProgramItem> leadOut(
        std::string_view, std::uint32_t, std::uint32_t, std::int32_t, bool) const override
    {
        return {};
    }
    std::uint32_t leadInLength(std::string_view) const override { return 30; }
    std::uint32_t microjointWidth(std::string_view, std::uint32_t, std::int32_t, double) const override { return 12; }

private:
    std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> m_handler;
    Side m_side;
    std::int32_t m_laserOnValue;
};

} // namespace nkcam::testing
