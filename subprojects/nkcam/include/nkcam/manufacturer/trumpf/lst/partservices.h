#pragma once
// The part handling and the NC text that LST creation runs on: the contours
// of a sheet layout through the part handler and the parts-in-program reader,
// and the action lists through the NC text grammar.

#include <nkcam/manufacturer/trumpf/laser/parthandler.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>

#include <memory>
#include <optional>
#include <string>

namespace kelo::cam {

// The part handler of a sheet layout's contours, processed, with the vendor
// data of the input and the contour types of the set-up program and the
// technology's sheet thickness; none when processing fails (its log goes to
// the error log).
std::shared_ptr<nkcam::manufacturer::trumpf::laser::PartHandler> processedPartHandler(const PartHandlerInput& input,
    const nkcam::manufacturer::trumpf::Program& setupProgram,
    const nkcam::manufacturer::trumpf::laser::LaserTechnology& technology);

// The relations of a processed part handler's contours, as the cut order takes them.
CutOrderContours cutOrderContours(const nkcam::manufacturer::trumpf::laser::PartHandler& parts);

// What LstServices::handleParts is in production.
std::optional<CutOrderContours> handleParts(const PartHandlerInput& input,
    const nkcam::manufacturer::trumpf::Program& setupProgram,
    const nkcam::manufacturer::trumpf::laser::LaserTechnology& technology);

// The NC text of an action list by the NC text grammar; false (reason logged) when it cannot be written.
bool generateNcText(const nkcam::manufacturer::trumpf::asl::ActionList& list, std::string& out);

// The part handler and NC text above and the laser sheet program builder.
LstServices lstServices();

} // namespace kelo::cam
