#pragma once
// The sheet program builder's lead-ins and lead-outs taken from the approach
// settings of the sheet: normal lead-ins in the scrap, straight lead-outs.

#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/manufacturer/trumpf/laser/sheetapproach.h>

#include <memory>

namespace nkcam::manufacturer::trumpf::laser {

class ApproachLeadIns : public SheetApproach {
public:
    explicit ApproachLeadIns(std::shared_ptr<const Approach> approach);

    LeadIn leadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const override;
    // The lead-out line, run with the laser still on; the choice is not used.
    std::vector<ProgramItem> leadOut(std::string_view technology, std::uint32_t contour, std::uint32_t to,
        std::int32_t choice, bool forward) const override;
    std::uint32_t leadInLength(std::string_view technology) const override;
    // The step-table width of the machine class, gas and thickness past the
    // kerf and the lead-in arc of the class, in boundary samples.
    std::uint32_t microjointWidth(
        std::string_view technology, std::uint32_t contour, std::int32_t contourClass, double kerf) const override;
    std::int32_t pierceType(std::int32_t contourClass) const override;
    // The settings lead-in, with its arc onto the contour, where it fits.
    bool hasSpecialLeadIn(
        std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const override;
    LeadIn specialLeadIn(
        std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const override;
    // The kerf re-entry; the choice is not used.
    LeadIn alternateLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from, std::int32_t choice,
        bool forward) const override;
    // The lead-in items of the record's kind from `from` to `to`; the flag leaves the laser correction out.
    std::vector<ProgramItem> approachActions(std::string_view technology, std::uint32_t contour,
        const nkgeo::Point2d& from, const nkgeo::Point2d& to, const ApproachSetting& record, bool flag) const override;
    // The lead-out line.
    double departureLength(std::string_view technology) const override;
    nkgeo::d2::Path departurePath(
        std::string_view technology, std::uint32_t contour, const nkgeo::Point2d& p, double length) const override;
    // The settings lead-in of the record, its first value the length.
    LeadIn explicitLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from,
        const ApproachSetting& record, bool forward) const override;

private:
    std::shared_ptr<const Approach> m_approach;
};

} // namespace nkcam::manufacturer::trumpf::laser
