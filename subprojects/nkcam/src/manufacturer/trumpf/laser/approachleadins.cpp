/*
 * Answers requests for lead-ins, lead-outs, pierce types and joint widths by translating plain
 * sample numbers and contour classes into calls on one shared Approach. Lead-in requests come back
 * as a path with its commands, and a lead-out as a list of movements. The methods keep no state
 * between calls; repeated requests profit from the caches inside Approach where the called method
 * has one.
 */
#include <nkcam/manufacturer/trumpf/laser/approachleadins.h>
#include <nkcam/manufacturer/trumpf/laser/samplecount.h>

#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Boundary samples lie 0.1 mm apart.
constexpr double samplesPerMillimetre = 10.0;
// A normal lead-in starts this far off the contour before it is shortened.
constexpr double normalLeadInLength = 8.0; // mm

} // namespace

ApproachLeadIns::ApproachLeadIns(std::shared_ptr<const Approach> approach)
    : m_approach(std::move(approach))
{
}

LeadIn ApproachLeadIns::leadIn(
    std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const
{
    const ApproachPiece& piece = m_approach->normalLeadIn(technology, contour, Approach::SampleIndex { from }, forward);
    return LeadIn { piece.path, piece.commands };
}

std::vector<ProgramItem> ApproachLeadIns::leadOut(
    std::string_view technology, std::uint32_t contour, std::uint32_t to, std::int32_t, bool) const
{
    const nkgeo::d2::Polygon& polygon = m_approach->parts->contours.at(contour);
    const auto& samples = polygon.boundarySamples().points;
    // This has to come before the modulo below, which would divide by zero on a contour without
    // samples.
    if (samples.size() == 0) {
        return {};
    }
    // A sample number past the end wraps round: 250 on a contour of 200 samples means sample 50.
    const nkgeo::Point2d end = samples[Approach::SampleIndex { to % static_cast<std::uint32_t>(samples.size()) }];
    std::vector<ProgramItem> items;
    // Length 0.0 makes Approach::leadOut look the length up by technology and sheet thickness.
    for (const nkgeo::d2::Segment& segment : m_approach->leadOut(technology, contour, end, 0.0)) {
        Movement move;
        move.segment = segment;
        items.emplace_back(move);
    }
    return items;
}

std::uint32_t ApproachLeadIns::leadInLength(std::string_view) const
{
    // 8 mm at 10 samples per millimetre gives 80; the technology has no influence.
    return static_cast<std::uint32_t>(normalLeadInLength * samplesPerMillimetre);
}

std::uint32_t ApproachLeadIns::microjointWidth(
    std::string_view technology, std::uint32_t contour, std::int32_t contourClass, double kerf) const
{
    const nkgeo::d2::Polygon& polygon = m_approach->parts->contours.at(contour);
    const std::int32_t cls = contourClass == 0 || contourClass == 1 ? contourClass : 2;
    // A kerf that is no number leaves the joint as wide as without a kerf.
    return technologySampleCount(
        m_approach->laserTechnology, polygon, cls, technology, std::isfinite(kerf) ? kerf : 0.0);
}

std::int32_t ApproachLeadIns::pierceType(std::int32_t contourClass) const
{
    // Values other than 0 and 1, negative ones included, fold to 2, which keeps the index within
    // three entries.
    const std::size_t type = contourClass == 0 || contourClass == 1 ? static_cast<std::size_t>(contourClass) : 2;
    return Approach::pierceTypeFor(m_approach->alternatePierce[type]);
}

bool ApproachLeadIns::hasSpecialLeadIn(
    std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const
{
    // Tests the setting's minimum length with neither relaxed rules nor the obstacle check.
    return m_approach->canUseSettingsLeadIn(technology, contour, Approach::SampleIndex { from }, false, forward, false);
}

LeadIn ApproachLeadIns::specialLeadIn(
    std::string_view technology, std::uint32_t contour, std::uint32_t from, bool forward) const
{
    // This returns a minimum-length piece even where nothing fits, so feasibility has to be asked
    // through hasSpecialLeadIn.
    const ApproachPiece& piece
        = m_approach->longestSettingsLeadIn(technology, contour, Approach::SampleIndex { from }, forward, false);
    return LeadIn { piece.path, piece.commands };
}

LeadIn ApproachLeadIns::alternateLeadIn(
    std::string_view technology, std::uint32_t contour, std::uint32_t from, std::int32_t, bool forward) const
{
    const ApproachPiece piece = m_approach->kerfReentry(
        technology, contour, Approach::SampleIndex { from }, Approach::noLimit, forward, ApproachOverride {});
    return LeadIn { piece.path, piece.commands };
}

LeadIn ApproachLeadIns::explicitLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from,
    const ApproachSetting& record, bool forward) const
{
    // The caller's record replaces the technology's own setting; its minimum length is used
    // without a feasibility test.
    const ApproachPiece piece = m_approach->settingsLeadIn(
        technology, contour, Approach::SampleIndex { from }, record.minLength, record, forward);
    return LeadIn { piece.path, piece.commands };
}

std::vector<ProgramItem> ApproachLeadIns::approachActions(std::string_view technology, std::uint32_t contour,
    const nkgeo::Point2d& from, const nkgeo::Point2d& to, const ApproachSetting& record, bool flag) const
{
    // The path is dropped here; a true flag leaves out the side correction.
    return m_approach->leadInCommands(technology, contour, from, to, record, flag).commands;
}

double ApproachLeadIns::departureLength(std::string_view technology) const
{
    return m_approach->leadOutLength(technology);
}

nkgeo::d2::Path ApproachLeadIns::departurePath(
    std::string_view technology, std::uint32_t contour, const nkgeo::Point2d& p, double length) const
{
    // A length of 0 selects the table length, as in leadOut above.
    return m_approach->leadOut(technology, contour, p, length);
}

} // namespace nkcam::manufacturer::trumpf::laser
