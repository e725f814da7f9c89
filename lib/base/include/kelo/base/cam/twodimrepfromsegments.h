#pragma once
// A flat part from the loose cutting and engraving segments of a layered drawing.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/d2/segment.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kelo::cam {

struct TwoDimImportPartInvalid {
    std::optional<nkgeo::Point2d> problematicPoint;
};

struct TwoDimImportEngravingInvalid {
    nkgeo::Point2d problematicPoint;
};

struct TwoDimImportSuccess {
    std::shared_ptr<const TwoDimRepresentation> twoDimRep;
};

// The script form names the alternatives by their index: keep the order.
using TwoDimImportResult = std::variant<TwoDimImportPartInvalid, TwoDimImportEngravingInvalid, TwoDimImportSuccess>;

// The cutting segments must close into one outline (holes allowed) within
// `tolerance`; every engraving must lie on the outline without crossing its
// outer contour (holes are not looked at). `factor` scales the outline.
TwoDimImportResult twoDimRepFromSegments(const std::vector<nkgeo::d2::Segment>& cuttingSegments,
    const std::vector<nkgeo::d2::Segment>& engravingSegments, double tolerance, double factor);

} // namespace kelo::cam
