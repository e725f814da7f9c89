#pragma once
// Whether a body is a sheet-metal part: its thickness, its two surfaces and one
// surface graph per side, found by trying every plausible thickness or from
// one selected face.

#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheet.h>
#include <nkgeo/d3/brep.h>

#include <memory>
#include <optional>

namespace nkcad {

// The best candidate when it is a valid sheet; nothing otherwise. Never
// throws: a failure inside the detection is logged and means no sheet. The
// body must be owned by a shared pointer. mergeSameBends: merge flanges
// sharing a bend (else resolve cycles only).
std::optional<Sheet> detectSheet(const nkgeo::d3::Brep& brep, bool mergeSameBends);
// One candidate per thickness that gives one, best first; exceptions pass on.
nkstd::vector<Sheet> detectSheetCandidates(const nkgeo::d3::Brep& brep, bool mergeSameBends);

// The same without the refusal of walls curved in two directions: the
// detection as it was before that check, which only the benchmark of the
// check's cost asks for. A formed part passes as a sheet here.
nkstd::vector<Sheet> detectSheetCandidatesWithoutCurvedWallCheck(const nkgeo::d3::Brep& brep, bool mergeSameBends);

// The part of the sheet that the face and the face across the material from
// it span, the face's side as the upper side, with its features. Throws
// nkcad::Exception "Invalid face selected", "Shell in stepfile is 2d", "No
// valid sheet detected for selection" or "Multi-dimensional part"; graphs that
// cannot be paired give a part without features.
std::shared_ptr<Part> detectSheetFromFace(const nkgeo::d3::Brep& brep, std::uint32_t face, bool mergeSameBends);

} // namespace nkcad
