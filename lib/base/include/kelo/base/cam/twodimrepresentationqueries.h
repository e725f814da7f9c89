#pragma once
// Tests on flat representations that the document graph's checks use.

#include <kelo/base/cam/twodimrepresentation.h>

namespace kelo::cam {

// Same numbers of contours, overlaps, bend lines and bend zones, and net
// areas of contours and of overlaps each within 0.1 of the other's.
bool isEquivalent(const TwoDimRepresentation& a, const TwoDimRepresentation& b);
// Either a part (no nesting data) or a nesting (no bend lines), with only
// segments among its engravings.
bool hasValidContent(const TwoDimRepresentation& rep);

inline bool twoDimRepresentationsMatch(const TwoDimRepresentation& a, const TwoDimRepresentation& b)
{
    return isEquivalent(a, b);
}
inline bool isValidTwoDimRepresentation(const TwoDimRepresentation& rep)
{
    return hasValidContent(rep);
}

} // namespace kelo::cam
