#pragma once
// The part handler of a nested sheet as LST creation uses it: the part handler
// over the TRUMPF vendor data, with the parts' names, whether a name came from
// an LST program and the value the program gives each part, and the reader of
// the parts an LST program lists.

#include <nkcam/laser/parthandler.h>
#include <nkcam/laser/polygonrecognition/jbop.h>
#include <nkcam/manufacturer/trumpf/laser/microjoint.h>
#include <nkcam/manufacturer/trumpf/laser/vendorextradata.h>
#include <nkcam/manufacturer/trumpf/laser/vendorpolygondata.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf {
class Program;
} // namespace nkcam::manufacturer::trumpf

namespace nkcam::manufacturer::trumpf::laser {

using PartHandlerInstance = nkcam::laser::PartHandler<polygonHandling::VendorPolygonData,
    polygonHandling::VendorExtraData, Microjoint, nkcam::laser::polygonrecognition::Jbop>;

class PartHandler : public PartHandlerInstance {
public:
    using PartHandlerInstance::PartHandlerInstance;
    PartHandler() = default;

    // Per contour, filled by readPartsInProgram: the name ("part" and the part
    // type for parts, empty for holes), whether the program named it, and the
    // value the program gives it.
    std::vector<std::string> partNames;
    std::vector<bool> namedFromProgram;
    std::vector<std::int32_t> programValues;

    // Names the parts, then matches the parts the program lists to the
    // contours and takes their names, part numbers and values; false when
    // the program lists no parts or not every listed part was found.
    bool readPartsInProgram(const Program& program);
    // Contours without an LST contour type get one by area and sheet thickness.
    void assignContourTypes(double sheetThickness);
    // The part number in the contour's vendor data.
    std::int32_t partNumber(nkcam::laser::PolygonDescriptor contour) const;
};

} // namespace nkcam::manufacturer::trumpf::laser
