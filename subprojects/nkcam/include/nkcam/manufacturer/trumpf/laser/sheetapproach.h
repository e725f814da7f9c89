#pragma once
// What the sheet program builder asks of the approach settings: the lead-ins
// (normal, special, re-entering a kerf, described by the caller) and the
// lead-out at a sample of a contour, the lead-in length, the pierce type and
// the width of a micro-joint.

#include <nkgeo/d2/path.h>

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/programitem.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

struct LeadIn {
    nkgeo::d2::Path path;
    // Written in order when the cut pass pierces: they switch the laser on and run the path.
    std::vector<ProgramItem> actions;
};

class SheetApproach {
public:
    virtual ~SheetApproach() = default;
    // The lead-in that ends at sample `from` of the contour.
    virtual LeadIn leadIn(
        std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const = 0;
    // The actions after the cut that ends at sample `to`; -1 chooses the variant.
    virtual std::vector<ProgramItem> leadOut(std::string_view technology, std::uint32_t contour, std::uint32_t to,
        std::int32_t choice, bool forward) const = 0;
    // Samples of a lead-in.
    virtual std::uint32_t leadInLength(std::string_view technology) const = 0;
    // Samples of a micro-joint of the contour for this kerf.
    virtual std::uint32_t microjointWidth(
        std::string_view technology, std::uint32_t contour, std::int32_t contourClass, double kerf) const = 0;
    // The third laser-on argument of a pierce on a contour of this class.
    virtual std::int32_t pierceType(std::int32_t /*contourClass*/) const { return 0; }
    // A lead-in of its own at this sample, used in place of the normal one when there is one.
    virtual bool hasSpecialLeadIn(
        std::string_view /*technology*/, std::uint32_t /*contour*/, std::uint32_t /*from*/, bool /*forward*/) const
    {
        return false;
    }
    virtual LeadIn specialLeadIn(
        std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const
    {
        return leadIn(technology, contour, from, forward);
    }
    // The lead-in where a pierce was made before: it re-enters the kerf already cut there.
    virtual LeadIn alternateLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from,
        std::int32_t /*choice*/, bool forward) const
    {
        return leadIn(technology, contour, from, forward);
    }
    // How far before its end at sample `at` a cut is shortened for an end allowance; `leadIn` the lead-in there.
    virtual double endShortening(std::string_view /*technology*/, std::uint32_t /*contour*/, double allowance,
        const nkgeo::d2::Path& /*leadIn*/, std::uint32_t /*at*/, bool /*forward*/) const
    {
        return allowance;
    }
    // How far before its end a stretch run over a micro-joint is shortened.
    virtual double mergedShortening(std::string_view /*technology*/, std::uint32_t /*contour*/,
        std::int32_t /*finalIndex*/, const nkgeo::d2::Path& /*leadIn*/, std::uint32_t /*at*/, bool /*forward*/) const
    {
        return 0.0;
    }
    // The actions that lead into a contour along the segment from `from` to `to`, by the lead-in record of its
    // class; without settings of its own, the move alone.
    virtual std::vector<ProgramItem> approachActions(std::string_view /*technology*/, std::uint32_t /*contour*/,
        const nkgeo::Point2d& from, const nkgeo::Point2d& to, const ApproachSetting& /*record*/, bool /*flag*/) const
    {
        Movement move;
        move.segment = nkgeo::d2::Segment(from, to);
        return { move };
    }
    // How far the head leaves a contour after its cut; below 0.8 mm it adds no exit movement.
    virtual double departureLength(std::string_view /*technology*/) const { return 0.0; }
    // The move of that length away from the contour at p; empty when there is none.
    virtual nkgeo::d2::Path departurePath(std::string_view /*technology*/, std::uint32_t /*contour*/,
        const nkgeo::Point2d& /*p*/, double /*length*/) const
    {
        return {};
    }
    // The lead-in the caller describes.
    virtual LeadIn explicitLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from,
        const ApproachSetting& /*record*/, bool forward) const
    {
        return leadIn(technology, contour, from, forward);
    }
};

} // namespace nkcam::manufacturer::trumpf::laser
