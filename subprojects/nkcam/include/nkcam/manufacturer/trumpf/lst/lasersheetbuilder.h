#pragma once
// LST creation's sheet program generator: the laser sheet program builder
// with lead-ins from the sheet's approach settings, its items translated into
// NC actions.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>

#include <memory>

namespace nkcam::manufacturer::trumpf::laser {
class Sheet;
}

namespace kelo::cam {

class LaserSheetProgramBuilder : public SheetProgramBuilder {
public:
    // The part handler must have been processed (roles, vendor data, contour types).
    LaserSheetProgramBuilder(const nkcam::manufacturer::trumpf::laser::LaserTechnology& technology,
        std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts);
    ~LaserSheetProgramBuilder() override;

    void prepare(bool measureSheet) override;
    void cutContour(const std::string& cutTechnology, std::uint32_t contour, bool evaporationPass) override;
    // None when a contour could not be cut or the items cannot be translated (logged).
    std::optional<nkcam::manufacturer::trumpf::asl::ActionList> finish() override;

private:
    std::unique_ptr<nkcam::manufacturer::trumpf::laser::Sheet> m_sheet;
    bool m_failed = false;
};

} // namespace kelo::cam
